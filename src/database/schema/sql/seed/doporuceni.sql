-- Frequent recommendation texts.
INSERT INTO doporuceni (text, pridat) VALUES ('Odstranit korozi a obnovit nátěr.', 0);
INSERT INTO doporuceni (text, pridat) VALUES ('Vyměnit těsnění přírubového spoje.', 0);
INSERT INTO doporuceni (text, pridat) VALUES ('Vyznačit na manometru nejvyšší pracovní přetlak červenou ryskou.', 0);
INSERT INTO doporuceni (text, pridat) VALUES ('Zaplombovat pojistný ventil.', 0);
