-- Schema of the database revize, shared by SQLite and PostgreSQL.
-- Tokens replaced per engine before the script runs:
--   @ID@   an integer key that the database assigns
--   @NOW@  the current local date and time, to the second
--   @NEXT_ID(<table>)@  on the server, a default for the table's key id: the one after the
--          highest, as SQLite gives a plain INTEGER PRIMARY KEY left out of an insert
--   @WRITE_GUARD(<table>)@  the table refuses a write of a program that knows only an older
--          version than schema_info holds; @WRITE_GUARD_OF_EVERY_TABLE@ the guard of every
--          table the script creates; @WRITE_GUARD_FUNCTION@ the server's check they run
-- Names are unquoted and lower-case (PostgreSQL folds unquoted names), except "1tz".
-- Truth values are INTEGER 0/1; dates are DATE, moments TIMESTAMP(0) (ISO text on SQLite).

CREATE TABLE schema_info (
    id          INTEGER PRIMARY KEY CHECK (id = 1),
    application TEXT NOT NULL,
    version     INTEGER NOT NULL
);

-- Core: error log, documents, desktop descriptions

CREATE TABLE velunlog (
    id           @ID@,
    ico          TEXT,
    nazev_pc     TEXT,
    uzivatel_pc  TEXT,
    win_info     TEXT,
    volume_sn    TEXT,
    cislo_chyby  TEXT,
    nazev_chyby  TEXT,
    cislo_radku  TEXT,
    objekt_chyba TEXT,
    fronta       TEXT,
    datum_chyby  TIMESTAMP(0)
);

CREATE TABLE texty (
    id   INTEGER PRIMARY KEY,
    text TEXT
);

CREATE TABLE popisky (
    tlacitko INTEGER PRIMARY KEY,
    popis    TEXT
);

-- Master data

-- The one company row, key 1.
CREATE TABLE firma (
    id                 INTEGER PRIMARY KEY CHECK (id = 1),
    nazev              TEXT NOT NULL DEFAULT '',
    adresa             TEXT NOT NULL DEFAULT '',
    mesto              TEXT NOT NULL DEFAULT '',
    psc                TEXT NOT NULL DEFAULT '',
    ico                TEXT NOT NULL DEFAULT '',
    dic                TEXT NOT NULL DEFAULT '',
    telefon            TEXT NOT NULL DEFAULT '',
    fax                TEXT NOT NULL DEFAULT '',
    email              TEXT NOT NULL DEFAULT '',
    banka              TEXT NOT NULL DEFAULT '',
    odp_zastupce       TEXT NOT NULL DEFAULT '',
    cr_firma_pre       TEXT NOT NULL DEFAULT '',
    cr_firma_post      TEXT NOT NULL DEFAULT '00000',
    c_vyskoleni_pre    TEXT NOT NULL DEFAULT '',
    c_vyskoleni_post   TEXT NOT NULL DEFAULT '00000',
    c_zjist_prot_pre1  TEXT NOT NULL DEFAULT '',
    c_zjist_prot_post1 TEXT NOT NULL DEFAULT '00000'
);

CREATE TABLE revizaci (
    id                    @ID@,
    prijmeni              TEXT,
    jmeno                 TEXT,
    titul                 TEXT,
    rc                    TEXT,
    cis_opr_kotle         TEXT,
    cis_opr_kotle_zkousky TEXT,
    cis_opr_tns           TEXT,
    cis_opr_tns_zkousky   TEXT,
    cis_opr_plyn          TEXT
);

CREATE TABLE provozovatel (
    id            @ID@,
    nazev         TEXT,
    adresa        TEXT,
    psc           TEXT,
    mesto         TEXT,
    ico           TEXT,
    dic           TEXT,
    telefon       TEXT,
    fax           TEXT,
    email         TEXT,
    banka         TEXT,
    smlouva_cislo TEXT,
    poznamka      TEXT
);

-- id_revizaka is not a foreign key: 0 stands for "no inspector" in the program.
CREATE TABLE strediska (
    id               @ID@,
    id_provozovatele INTEGER NOT NULL REFERENCES provozovatel (id) ON DELETE RESTRICT,
    nazev            TEXT,
    adresa           TEXT,
    psc              TEXT,
    mesto            TEXT,
    prijmeni         TEXT,
    jmeno            TEXT,
    rc               TEXT,
    id_revizaka      INTEGER
);
CREATE INDEX strediska_provozovatel ON strediska (id_provozovatele);

CREATE TABLE strediska_kontakty (
    id          @ID@,
    id_strediska INTEGER NOT NULL REFERENCES strediska (id) ON DELETE CASCADE,
    jmeno       TEXT,
    funkce      TEXT,
    telefon     TEXT,
    email       TEXT
);
CREATE INDEX strediska_kontakty_stredisko ON strediska_kontakty (id_strediska);

CREATE TABLE obsluhy (
    id               @ID@,
    id_strediska     INTEGER NOT NULL REFERENCES strediska (id) ON DELETE CASCADE,
    prijmeni         TEXT,
    jmeno            TEXT,
    rc               TEXT,
    prac_zaraz       TEXT,
    vyskolen_pro     TEXT,
    posl_skoleni     DATE,
    pristi_skoleni   DATE,
    posl_lek_prohl   DATE,
    pristi_lek_prohl DATE,
    protokol         TEXT
);
CREATE INDEX obsluhy_stredisko ON obsluhy (id_strediska);
CREATE INDEX obsluhy_pristi_skoleni ON obsluhy (pristi_skoleni);
CREATE INDEX obsluhy_pristi_lek_prohl ON obsluhy (pristi_lek_prohl);

-- Template items have no operator (id_provozovatel NULL).
-- mer_jed and objem serve only the two declared price-list texts that read them.
CREATE TABLE cenik (
    id              @ID@,
    id_provozovatel INTEGER REFERENCES provozovatel (id) ON DELETE CASCADE,
    kod             TEXT,
    ukon            TEXT,
    objem_min       DOUBLE PRECISION,
    objem_max       DOUBLE PRECISION,
    cena            DOUBLE PRECISION,
    koruny          INTEGER,
    cena_procenta   INTEGER,
    mer_jed         TEXT,
    objem           DOUBLE PRECISION
);
CREATE INDEX cenik_provozovatel ON cenik (id_provozovatel);

-- Vessel register

CREATE TABLE tns_specifikace (
    id                  @ID@,
    id_strediska        INTEGER NOT NULL REFERENCES strediska (id) ON DELETE RESTRICT,
    tns_nazev           TEXT,
    tns_vyr_cislo       TEXT,
    tns_evidencni_cislo TEXT,
    umisteni            TEXT,
    vyrobce             TEXT,
    vyrazena            INTEGER NOT NULL DEFAULT 0,
    mimo_provoz         INTEGER NOT NULL DEFAULT 0,
    poznamka            TEXT
);
CREATE INDEX tns_specifikace_stredisko ON tns_specifikace (id_strediska);

CREATE TABLE tns_prostory (
    id                     @ID@,
    id_tns                 INTEGER NOT NULL REFERENCES tns_specifikace (id) ON DELETE CASCADE,
    tns_nazev              TEXT,
    vyhrazeny              INTEGER NOT NULL DEFAULT 0,
    tns_vyr_cislo          TEXT,
    tns_rok_vyroby         TEXT,
    tns_objem              DOUBLE PRECISION,
    tns_max_prac_pretlak   DOUBLE PRECISION,
    tns_zkusebni_pretlak   DOUBLE PRECISION,
    tns_prac_latka         TEXT,
    tns_max_prac_teplota   TEXT,
    datum_vychozi          DATE,
    datum_1_tz             DATE,
    datum_provozni         DATE,
    datum_vnitrni          DATE,
    datum_zkouska_tesnosti DATE,
    datum_tlakova_zkouska  DATE,
    perioda_provoz         INTEGER,
    perioda_vnitrni        INTEGER,
    perioda_tesnost        INTEGER,
    perioda_tlak           INTEGER
);
CREATE INDEX tns_prostory_tns ON tns_prostory (id_tns);

-- Safety equipment and accessories of a pressure space (id_tns is the space).
-- Defaults: the edit commands read every column and cannot open a row holding NULL.

CREATE TABLE manometr (
    id                  @ID@,
    id_tns              INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    man_vyr_cislo       TEXT NOT NULL DEFAULT '',
    man_umisteni        TEXT NOT NULL DEFAULT '',
    man_trida_presnosti DOUBLE PRECISION NOT NULL DEFAULT 0,
    man_rozsah          TEXT NOT NULL DEFAULT '',
    man_prumer_pouzdra  DOUBLE PRECISION NOT NULL DEFAULT 0,
    man_min_hodnota     DOUBLE PRECISION NOT NULL DEFAULT 0,
    man_max_hodnota     DOUBLE PRECISION NOT NULL DEFAULT 0
);
CREATE INDEX manometr_prostor ON manometr (id_tns);

CREATE TABLE teplomer (
    id                 @ID@,
    id_tns             INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    tepl_vyr_cislo_typ TEXT NOT NULL DEFAULT '',
    tepl_umisteni      TEXT NOT NULL DEFAULT '',
    tepl_rozsah        TEXT NOT NULL DEFAULT '',
    tepl_max_hodnota   DOUBLE PRECISION NOT NULL DEFAULT 0,
    typ                TEXT NOT NULL DEFAULT ''
);
CREATE INDEX teplomer_prostor ON teplomer (id_tns);

CREATE TABLE pojventil (
    id                @ID@,
    id_tns            INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    pojvent_vyr_cislo TEXT NOT NULL DEFAULT '',
    pojvent_umisteni  TEXT NOT NULL DEFAULT '',
    pojvent_otev_tlak DOUBLE PRECISION NOT NULL DEFAULT 0,
    pojvent_dn        TEXT NOT NULL DEFAULT '',
    pojvent_pn        TEXT NOT NULL DEFAULT '',
    pojvent_typ       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX pojventil_prostor ON pojventil (id_tns);

CREATE TABLE hladinomer (
    id                  @ID@,
    id_tns              INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    hladmer_vyr_cis_typ TEXT NOT NULL DEFAULT '',
    hladmer_umisteni    TEXT NOT NULL DEFAULT '',
    hladmer_min_hlad    TEXT NOT NULL DEFAULT '',
    hladmer_max_hlad    TEXT NOT NULL DEFAULT '',
    typ                 TEXT NOT NULL DEFAULT ''
);
CREATE INDEX hladinomer_prostor ON hladinomer (id_tns);

CREATE TABLE uzavarm (
    id               @ID@,
    id_tns           INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    uzavarm_umisteni TEXT NOT NULL DEFAULT '',
    uzavarm_dn       TEXT NOT NULL DEFAULT '',
    uzavarm_pn       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX uzavarm_prostor ON uzavarm (id_tns);

CREATE TABLE odkalarm (
    id          @ID@,
    id_tns      INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    odkalarm_dn TEXT NOT NULL DEFAULT '',
    odkalarm_pn TEXT NOT NULL DEFAULT ''
);
CREATE INDEX odkalarm_prostor ON odkalarm (id_tns);

CREATE TABLE tns_prislusenstvi (
    id     @ID@,
    id_tns INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE CASCADE,
    nazev  TEXT NOT NULL DEFAULT '',
    popis  TEXT NOT NULL DEFAULT ''
);
CREATE INDEX tns_prislusenstvi_prostor ON tns_prislusenstvi (id_tns);

-- Inspections

CREATE TABLE revize_druh (
    id_revize_druh INTEGER PRIMARY KEY,
    nazev          TEXT NOT NULL UNIQUE
);

-- provedl is not a foreign key: 0 stands for "no inspector" in the program.
-- id_tns (the space the report names) is NULL until the report is saved.
-- A check date never written reads back as 1900-01-01, which the editor shows empty.
CREATE TABLE revize (
    id                   @ID@,
    cislo                TEXT,
    dne                  DATE,
    druh                 TEXT,
    provedl              INTEGER,
    id_tns               INTEGER REFERENCES tns_prostory (id) ON DELETE RESTRICT,
    fakturovano          INTEGER NOT NULL DEFAULT 0,
    vytistena            INTEGER NOT NULL DEFAULT 0,
    kontrola_manometru   DATE DEFAULT '1900-01-01',
    kontrola_teploměru   DATE DEFAULT '1900-01-01',
    kontrola_pojventilu  DATE DEFAULT '1900-01-01',
    kontrola_hladinoměru DATE DEFAULT '1900-01-01',
    fakturacni_cena      DOUBLE PRECISION,
    cenik_kod            TEXT,
    ukon                 TEXT,
    cislo_zjist_prot     TEXT,
    vyjadreni            TEXT,
    firma                TEXT
);
CREATE INDEX revize_prostor ON revize (id_tns);

CREATE TABLE revize_prostory (
    id        @ID@,
    id_revize INTEGER NOT NULL REFERENCES revize (id) ON DELETE CASCADE,
    id_tns    INTEGER NOT NULL REFERENCES tns_prostory (id) ON DELETE RESTRICT
);
CREATE INDEX revize_prostory_revize ON revize_prostory (id_revize);
CREATE INDEX revize_prostory_prostor ON revize_prostory (id_tns);

CREATE TABLE revize_stav (
    id        @ID@,
    id_revize INTEGER NOT NULL REFERENCES revize (id) ON DELETE CASCADE,
    cislo     INTEGER,
    stav      TEXT
);
CREATE INDEX revize_stav_revize ON revize_stav (id_revize);

CREATE TABLE revize_vyjadreni (
    id        @ID@,
    id_revize INTEGER NOT NULL REFERENCES revize (id) ON DELETE CASCADE,
    cislo     INTEGER,
    vyjadreni TEXT
);
CREATE INDEX revize_vyjadreni_revize ON revize_vyjadreni (id_revize);

CREATE TABLE revize_doporuceni (
    id         @ID@,
    id_revize  INTEGER NOT NULL REFERENCES revize (id) ON DELETE CASCADE,
    cislo      INTEGER,
    doporuceni TEXT
);
CREATE INDEX revize_doporuceni_revize ON revize_doporuceni (id_revize);

CREATE TABLE revize_fotodokumentace (
    id        @ID@,
    id_revize INTEGER NOT NULL REFERENCES revize (id) ON DELETE CASCADE,
    popis     TEXT
);
CREATE INDEX revize_fotodokumentace_revize ON revize_fotodokumentace (id_revize);

-- Frequent texts offered by the inspection editor; pridat is the shared tick.
CREATE TABLE zavady (
    id         @ID@,
    id_skupiny INTEGER,
    text       TEXT,
    pridat     INTEGER DEFAULT 0
);

CREATE TABLE doporuceni (
    id     @ID@,
    text   TEXT,
    pridat INTEGER DEFAULT 0
);

CREATE TABLE vyjadreni (
    id     @ID@,
    text   TEXT,
    pridat INTEGER DEFAULT 0
);

-- Findings protocols; items belong to a protocol by its number, which is not unique.
CREATE TABLE zjistovaci_protokol (
    id              @ID@,
    cislo           TEXT,
    datum_vystaveni DATE,
    objednavka      TEXT,
    prac_prikaz     TEXT,
    konto           TEXT,
    cena_celkem     DOUBLE PRECISION,
    provozovatel    TEXT,
    stredisko       TEXT,
    osoba_zodp      TEXT
);

CREATE TABLE zjistovaci_protokol_revize (
    id               @ID@,
    cislo_zjist_prot TEXT,
    cenik_kod        TEXT,
    ukon             TEXT,
    evid_cislo_tns   TEXT,
    nazev_tns        TEXT,
    cena             DOUBLE PRECISION,
    vyr_cislo_tns    TEXT,
    cislo_rev_zpravy TEXT
);
CREATE INDEX zjistovaci_protokol_revize_cislo ON zjistovaci_protokol_revize (cislo_zjist_prot);

-- Archive of printed reports: the report's values as printed, kept when the
-- inspection or the vessel is gone, so no foreign keys.
CREATE TABLE revize_archiv (
    id                          @ID@,
    prmidtns                    INTEGER,
    druhrevize                  TEXT,
    lblnazevtns                 TEXT,
    lbltnsvyrcis                TEXT,
    lbltnsrokvyr                TEXT,
    lbltnsobjem                 TEXT,
    lbltnsmaxpracpretlak        TEXT,
    lbltnsmaxzkuspretlak        TEXT,
    lbltnspraclatka             TEXT,
    lbltnsnejpracteplota        TEXT,
    lblmmvyrcis                 TEXT,
    lblmmumisteni               TEXT,
    lblmmtridapresnosti         TEXT,
    lblmmrozsah                 TEXT,
    lblmmprumpouzdra            TEXT,
    lblmmminmaxhodn             TEXT,
    lbltmvyrcis                 TEXT,
    lbltmumisteni               TEXT,
    lbltmrozsah                 TEXT,
    lbltmoznmaxhodnota          TEXT,
    lblpvvyrcis                 TEXT,
    lblpvumisteni               TEXT,
    lblpvrozsah                 TEXT,
    lblpvoznmaxhodnota          TEXT,
    lblhmvyrcis                 TEXT,
    lblhmumisteni               TEXT,
    lblhmminmaxhodnota          TEXT,
    lblhmtyp                    TEXT,
    lbluaumisteni               TEXT,
    lbluadnpn                   TEXT,
    lbloadnpn                   TEXT,
    lblfirmanazev               TEXT,
    lblfirmapscmesto            TEXT,
    lblfirmaicodic              TEXT,
    lblrevizecislo              TEXT,
    lblrevizedne                TEXT,
    lblrevizerevizak            TEXT,
    lblrevizeosvedceni          TEXT,
    lblprovozovatelnazev        TEXT,
    lblprovozovateladresa       TEXT,
    lblprovozovatelpscmesto     TEXT,
    lblprovozovatelico          TEXT,
    lblstrediskonazev           TEXT,
    lblstrediskomesto           TEXT,
    lblstrediskoosobazodpovedna TEXT,
    lblstrediskoobsluha         TEXT,
    lblzjistenystav             TEXT,
    lbldoporuceni               TEXT,
    lblprislusenstvi            TEXT,
    lblvyjadreni                TEXT,
    lblpoznamka                 TEXT,
    lbldatumkontrolymm          TEXT,
    lbldatumkontrolytm          TEXT,
    lbldatumkontrolypv          TEXT,
    lbldatumkontrolyhm          TEXT,
    bezpvystroj                 TEXT,
    lbltnsumisteni              TEXT,
    datum_cas_archivace         TIMESTAMP(0) DEFAULT @NOW@
);

-- Plan and overdue inspections: work tables, emptied and refilled by each run.

-- Each rebuild numbers the list's rows 1, 2, ... in its order, so its ids never run out.
CREATE TABLE revizeneprovedene (
    id                  INTEGER PRIMARY KEY,
    druh                TEXT,
    mesic               TEXT,
    tns_evidencni_cislo TEXT,
    provozovatel_nazev  TEXT,
    strediska_nazev     TEXT,
    tns_nazev           TEXT,
    tns_vyr_cislo       TEXT,
    nazev_tns           TEXT,
    pristi_revize       DATE
);
@NEXT_ID(revizeneprovedene)@;

-- The choices of the computation that wrote revizeneprovedene: its horizon, operator and
-- centre (0: all), and the list's number, which each rebuild raises (0: none yet). One row,
-- written together with the list.
CREATE TABLE revizeneprovedene_vypocet (
    id               INTEGER PRIMARY KEY CHECK (id = 1),
    datum            DATE NOT NULL,
    id_provozovatele INTEGER NOT NULL DEFAULT 0,
    id_strediska     INTEGER NOT NULL DEFAULT 0,
    cislo_seznamu    INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE revize_plan (
    id                  @ID@,
    r1p TEXT, r1v TEXT, r1zt TEXT, r1tz TEXT,
    r2p TEXT, r2v TEXT, r2zt TEXT, r2tz TEXT,
    r3p TEXT, r3v TEXT, r3zt TEXT, r3tz TEXT,
    r4p TEXT, r4v TEXT, r4zt TEXT, r4tz TEXT,
    r5p TEXT, r5v TEXT, r5zt TEXT, r5tz TEXT,
    r6p TEXT, r6v TEXT, r6zt TEXT, r6tz TEXT,
    r7p TEXT, r7v TEXT, r7zt TEXT, r7tz TEXT,
    r8p TEXT, r8v TEXT, r8zt TEXT, r8tz TEXT,
    r9p TEXT, r9v TEXT, r9zt TEXT, r9tz TEXT,
    r10p TEXT, r10v TEXT, r10zt TEXT, r10tz TEXT,
    r11p TEXT, r11v TEXT, r11zt TEXT, r11tz TEXT,
    porcis              TEXT,
    umisteni            TEXT,
    nazev               TEXT,
    vyr_cis             TEXT,
    rok_vyr             TEXT,
    tlak                TEXT,
    objem               TEXT,
    teplota             TEXT,
    vychozi             TEXT,
    "1tz"               TEXT,
    prostory_nazev      TEXT,
    snazev              TEXT,
    pnazev              TEXT,
    pid                 TEXT,
    revizak_jmeno       TEXT,
    tns_evidencni_cislo TEXT
);

-- Knowledge base and tests

-- A circuit's id names its flag column o<id> in testy_otázky, hence ids 1 to 20.
CREATE TABLE testy_okruhy (
    id           INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 20),
    popis        TEXT,
    pro_revizaky INTEGER NOT NULL DEFAULT 1,
    pro_obsluhy  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE testy_otázky (
    id       @ID@,
    otazka   TEXT,
    odpoved1 TEXT,
    odpoved2 TEXT,
    odpoved3 TEXT,
    spravna  TEXT,
    okruh    INTEGER REFERENCES testy_okruhy (id) ON DELETE RESTRICT,
    obsluha  INTEGER NOT NULL DEFAULT 0,
    o1 INTEGER NOT NULL DEFAULT 0,  o2 INTEGER NOT NULL DEFAULT 0,
    o3 INTEGER NOT NULL DEFAULT 0,  o4 INTEGER NOT NULL DEFAULT 0,
    o5 INTEGER NOT NULL DEFAULT 0,  o6 INTEGER NOT NULL DEFAULT 0,
    o7 INTEGER NOT NULL DEFAULT 0,  o8 INTEGER NOT NULL DEFAULT 0,
    o9 INTEGER NOT NULL DEFAULT 0,  o10 INTEGER NOT NULL DEFAULT 0,
    o11 INTEGER NOT NULL DEFAULT 0, o12 INTEGER NOT NULL DEFAULT 0,
    o13 INTEGER NOT NULL DEFAULT 0, o14 INTEGER NOT NULL DEFAULT 0,
    o15 INTEGER NOT NULL DEFAULT 0, o16 INTEGER NOT NULL DEFAULT 0,
    o17 INTEGER NOT NULL DEFAULT 0, o18 INTEGER NOT NULL DEFAULT 0,
    o19 INTEGER NOT NULL DEFAULT 0, o20 INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX testy_otazky_okruh ON testy_otázky (okruh);

-- The one current test; vybrana is the examinee's letter, empty until answered.
CREATE TABLE testy_zkoušení (
    id       @ID@,
    cislo    INTEGER,
    otazka   TEXT,
    odpoved1 TEXT,
    odpoved2 TEXT,
    odpoved3 TEXT,
    spravna  TEXT,
    okruh    INTEGER,
    vybrana  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE testy_zařazení (
    id    @ID@,
    popis TEXT
);

CREATE TABLE zakony (
    id_zakon         @ID@,
    rozcleneni       TEXT,
    nadpis           TEXT,
    zakon_plne_zneni TEXT
);

CREATE TABLE normy_predcisli (
    pre_cislo     TEXT PRIMARY KEY,
    csn_predcisli TEXT,
    popis         TEXT
);

CREATE TABLE normy_csn (
    id_norma_csn   @ID@,
    pre_cislo      TEXT,
    cislo_eu_cele  TEXT,
    cislo_csn_cele TEXT,
    nazev          TEXT,
    ucinnost_cela  TEXT,
    komentare      TEXT
);
CREATE INDEX normy_csn_predcisli ON normy_csn (pre_cislo);

CREATE TABLE normy_harmonizace (
    id             @ID@,
    id_norma_csn   INTEGER NOT NULL REFERENCES normy_csn (id_norma_csn) ON DELETE CASCADE,
    cislo_narizeni TEXT,
    rok            TEXT,
    nazev_narizeni TEXT
);
CREATE INDEX normy_harmonizace_norma ON normy_harmonizace (id_norma_csn);

CREATE TABLE normy_zmeny (
    id           @ID@,
    id_norma_csn INTEGER NOT NULL REFERENCES normy_csn (id_norma_csn) ON DELETE CASCADE,
    zmena        TEXT
);
CREATE INDEX normy_zmeny_norma ON normy_zmeny (id_norma_csn);

CREATE TABLE clanky (
    id      @ID@,
    rubrika TEXT,
    nadpis  TEXT,
    text    TEXT
);

-- Every table refuses the writes of a program that does not know the version schema_info holds:
-- one from before these guards, or one that opened the database before a newer program upgraded
-- it. Each table above gets its guard from this token; a step that adds a table gives it its own.

@WRITE_GUARD_FUNCTION@;
@WRITE_GUARD_OF_EVERY_TABLE@;
