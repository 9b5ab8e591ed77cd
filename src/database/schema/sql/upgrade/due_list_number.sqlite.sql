-- The due list's ids are no longer given out by the database: each rebuild numbers its rows
-- from 1. The table is made anew without AUTOINCREMENT, its rows kept.
CREATE TABLE revizeneprovedene_v7 (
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
INSERT INTO revizeneprovedene_v7 (id, druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev,
                                  tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize)
SELECT id, druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, tns_vyr_cislo,
       nazev_tns, pristi_revize
FROM revizeneprovedene;
DROP TABLE revizeneprovedene;
ALTER TABLE revizeneprovedene_v7 RENAME TO revizeneprovedene;
-- The list's number, which each rebuild raises; the list stored now is number 0.
CREATE TABLE revizeneprovedene_vypocet_v7 (
    id               INTEGER PRIMARY KEY CHECK (id = 1),
    datum            DATE NOT NULL,
    id_provozovatele INTEGER NOT NULL DEFAULT 0,
    id_strediska     INTEGER NOT NULL DEFAULT 0,
    cislo_seznamu    INTEGER NOT NULL DEFAULT 0
);
INSERT INTO revizeneprovedene_vypocet_v7 (id, datum, id_provozovatele, id_strediska)
SELECT id, datum, id_provozovatele, id_strediska FROM revizeneprovedene_vypocet;
DROP TABLE revizeneprovedene_vypocet;
ALTER TABLE revizeneprovedene_vypocet_v7 RENAME TO revizeneprovedene_vypocet;
