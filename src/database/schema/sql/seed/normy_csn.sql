-- Sample entries of technical standards (sample content: the numbers and names are not those of real standards).
INSERT INTO normy_csn (pre_cislo, cislo_eu_cele, cislo_csn_cele, nazev, ucinnost_cela, komentare)
VALUES ('69', 'UKÁZKA EN 1', 'UKÁZKA 69 0001', 'Ukázková norma – tlakové nádoby, část 1', '1.1.2000', 'Ukázkový komentář k části 1.');
INSERT INTO normy_csn (pre_cislo, cislo_eu_cele, cislo_csn_cele, nazev, ucinnost_cela, komentare)
VALUES ('69', 'UKÁZKA EN 2', 'UKÁZKA 69 0002', 'Ukázková norma – tlakové nádoby, část 2', '1.1.2001', NULL);
INSERT INTO normy_csn (pre_cislo, cislo_eu_cele, cislo_csn_cele, nazev, ucinnost_cela, komentare)
VALUES ('06', NULL, 'UKÁZKA 06 0001', 'Ukázková norma – kotle ústředního vytápění', '1.6.2002', 'Ukázkový komentář.');
