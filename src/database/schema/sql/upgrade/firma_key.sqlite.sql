-- The company record becomes the one row with key 1: the lowest id is kept, a missing row is added.
CREATE TABLE firma_v2 (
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
INSERT INTO firma_v2 (id, nazev, adresa, mesto, psc, ico, dic, telefon, fax, email, banka, odp_zastupce,
                      cr_firma_pre, cr_firma_post, c_vyskoleni_pre, c_vyskoleni_post,
                      c_zjist_prot_pre1, c_zjist_prot_post1)
SELECT 1, nazev, adresa, mesto, psc, ico, dic, telefon, fax, email, banka, odp_zastupce,
       cr_firma_pre, cr_firma_post, c_vyskoleni_pre, c_vyskoleni_post,
       c_zjist_prot_pre1, c_zjist_prot_post1
FROM firma ORDER BY id LIMIT 1;
INSERT INTO firma_v2 (id) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM firma_v2);
DROP TABLE firma;
ALTER TABLE firma_v2 RENAME TO firma;
