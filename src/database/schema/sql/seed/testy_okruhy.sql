-- Sample circuits of the test questions (sample content, replaced by an import of questions).
INSERT INTO testy_okruhy (id, popis, pro_revizaky, pro_obsluhy) VALUES (1, 'Obecné zásady bezpečnosti (ukázka)', 1, 1);
INSERT INTO testy_okruhy (id, popis, pro_revizaky, pro_obsluhy) VALUES (2, 'Tlakové nádoby a jejich výstroj (ukázka)', 1, 1);
INSERT INTO testy_okruhy (id, popis, pro_revizaky, pro_obsluhy) VALUES (3, 'Revize a zkoušky (ukázka)', 1, 0);
INSERT INTO testy_okruhy (id, popis, pro_revizaky, pro_obsluhy) VALUES (4, 'Provoz a obsluha (ukázka)', 0, 1);
