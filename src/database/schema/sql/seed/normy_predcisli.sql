-- Sample groups of technical standards (sample content).
INSERT INTO normy_predcisli (pre_cislo, csn_predcisli, popis) VALUES ('06', 'ČSN 06 (ukázka)', 'Ukázková skupina: vytápění a kotle');
INSERT INTO normy_predcisli (pre_cislo, csn_predcisli, popis) VALUES ('69', 'ČSN 69 (ukázka)', 'Ukázková skupina: tlakové nádoby');
INSERT INTO normy_predcisli (pre_cislo, csn_predcisli, popis) VALUES ('07', 'ČSN 07 (ukázka)', NULL);
