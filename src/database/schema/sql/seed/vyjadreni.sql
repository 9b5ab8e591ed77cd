-- Frequent statements on further operation.
INSERT INTO vyjadreni (text, pridat) VALUES ('Tlaková nádoba je schopna dalšího bezpečného provozu.', 0);
INSERT INTO vyjadreni (text, pridat) VALUES ('Tlaková nádoba je schopna dalšího provozu po odstranění zjištěných závad.', 0);
INSERT INTO vyjadreni (text, pridat) VALUES ('Tlaková nádoba není schopna dalšího provozu.', 0);
