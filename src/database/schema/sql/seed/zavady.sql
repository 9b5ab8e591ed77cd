-- Frequent findings texts by group (1 shell, 2 fittings, 3 equipment, 4 documents).
INSERT INTO zavady (id_skupiny, text, pridat) VALUES (1, 'Povrchová koroze pláště nádoby.', 0);
INSERT INTO zavady (id_skupiny, text, pridat) VALUES (1, 'Poškozený nátěr nádoby.', 0);
INSERT INTO zavady (id_skupiny, text, pridat) VALUES (2, 'Netěsnost přírubového spoje.', 0);
INSERT INTO zavady (id_skupiny, text, pridat) VALUES (3, 'Manometr bez vyznačení nejvyššího pracovního přetlaku.', 0);
INSERT INTO zavady (id_skupiny, text, pridat) VALUES (3, 'Pojistný ventil bez plomby.', 0);
INSERT INTO zavady (id_skupiny, text, pridat) VALUES (4, 'Chybí štítek nádoby.', 0);
