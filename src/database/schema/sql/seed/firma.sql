-- The one company row: empty texts, number series at 00000 (column defaults).
INSERT INTO firma (id, nazev) VALUES (1, '');
