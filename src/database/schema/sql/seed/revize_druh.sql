-- Kinds of inspection, compared as text byte for byte by the program.
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (1, 'Výchozí revize');
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (2, 'Provozní revize');
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (3, '1. Provozní revize');
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (4, 'Vnitřní revize');
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (5, 'Zkouška těsnosti');
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (6, 'Tlaková zkouška');
INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (7, 'Stavební zkouška');
