-- Sample amendments of the sample standards (sample content).
INSERT INTO normy_zmeny (id_norma_csn, zmena) SELECT id_norma_csn, 'Z1 (ukázka)' FROM normy_csn WHERE cislo_csn_cele = 'UKÁZKA 69 0001';
INSERT INTO normy_zmeny (id_norma_csn, zmena) SELECT id_norma_csn, 'Z2 (ukázka)' FROM normy_csn WHERE cislo_csn_cele = 'UKÁZKA 69 0001';
INSERT INTO normy_zmeny (id_norma_csn, zmena) SELECT id_norma_csn, 'Z1 (ukázka)' FROM normy_csn WHERE cislo_csn_cele = 'UKÁZKA 06 0001';
