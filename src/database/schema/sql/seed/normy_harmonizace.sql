-- Sample harmonisations of the sample standards (sample content).
INSERT INTO normy_harmonizace (id_norma_csn, cislo_narizeni, rok, nazev_narizeni)
SELECT id_norma_csn, 'UKÁZKA 1', '2000', 'Ukázkové nařízení o tlakových zařízeních' FROM normy_csn WHERE cislo_csn_cele = 'UKÁZKA 69 0001';
INSERT INTO normy_harmonizace (id_norma_csn, cislo_narizeni, rok, nazev_narizeni)
SELECT id_norma_csn, 'UKÁZKA 2', '2001', 'Ukázkové nařízení o jednoduchých nádobách' FROM normy_csn WHERE cislo_csn_cele = 'UKÁZKA 69 0001';
