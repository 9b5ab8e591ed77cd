-- Sample test questions (sample content; every marked answer is the correct one).
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o2)
VALUES ('Ukázková otázka: K čemu slouží pojistný ventil tlakové nádoby?', 'Brání překročení nejvyššího pracovního přetlaku.', 'Zvyšuje tlak v nádobě.', 'Měří teplotu pracovní látky.', 'a', 2, 1, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o2)
VALUES ('Ukázková otázka: Čím se měří přetlak v tlakové nádobě?', 'Teploměrem.', 'Manometrem.', 'Vodoznakem.', 'b', 2, 1, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o2)
VALUES ('Ukázková otázka: Co ukazuje hladinoměr?', 'Tlak v nádobě.', 'Výšku hladiny kapaliny.', 'Průtok pracovní látky.', 'b', 2, 1, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o1, o4)
VALUES ('Ukázková otázka: Co udělá obsluha, zjistí-li únik pracovní látky z nádoby?', 'Pokračuje v práci.', 'Zvýší tlak v nádobě.', 'Postupuje podle místního provozního předpisu a závadu ohlásí.', 'c', 1, 1, 1, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o1, o4)
VALUES ('Ukázková otázka: Smí tlakovou nádobu obsluhovat osoba, která nebyla zaškolena?', 'Ne.', 'Ano, vždy.', 'Ano, je-li nádoba malá.', 'a', 1, 1, 1, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o4)
VALUES ('Ukázková otázka: Co se zapisuje do provozního deníku?', 'Údaje o provozu, zjištěné závady a jejich odstranění.', 'Nic, deník se nevede.', 'Jen jméno výrobce.', 'a', 4, 1, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o3)
VALUES ('Ukázková otázka: Co ověřuje zkouška těsnosti?', 'Že z nádoby při zkoušce neuniká pracovní látka.', 'Barvu nátěru nádoby.', 'Hmotnost nádoby.', 'a', 3, 0, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o3)
VALUES ('Ukázková otázka: Co uvádí zpráva o revizi?', 'Jen podpis technika.', 'Zjištěný stav, zjištěné závady a závěr.', 'Jen datum revize.', 'b', 3, 0, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o3)
VALUES ('Ukázková otázka: Co je třeba udělat před prohlídkou vnitřku nádoby?', 'Nic zvláštního.', 'Zvýšit tlak.', 'Nádobu odstavit, vyprázdnit a odtlakovat.', 'c', 3, 0, 1);
INSERT INTO testy_otázky (otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, o1)
VALUES ('Ukázková otázka: Kdo odpovídá za bezpečný provoz tlakové nádoby?', 'Její provozovatel.', 'Výrobce barvy.', 'Nikdo.', 'a', 1, 0, 1);
