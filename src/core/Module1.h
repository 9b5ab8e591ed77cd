#pragma once
#include "ErrObject.h"
#include "Fronta.h"

#include <QString>
#include <QVariant>

// The program-wide variables: the current selection handed from window to window, the modes,
// the paths of the configuration file and the error log, and the error objects.
struct Module1State {
    qint32 aktualni_provozovatel = 0;
    qint32 aktualni_stredisko = 0;
    qint32 cilove_stredisko = 0;
    QVariant aktualni_specifikace;
    qint32 aktualni_prostor = 0;
    qint32 aktualni_revize = 0;
    bool oprava_revize = false;
    QString nazev_provozovatele;
    bool otevrena_TNS = false;
    bool editace_vzoroveho_ceniku = false;
    QVariant ulozeny_radek;
    QString SQL_Revize_hromadna;
    QString SQL_Revize_hromadna_cena;
    QString ico_firmy;
    QString CestaINI;
    QString CestaLog;
    ErrObject Err;
    Fronta FrontaUdalosti;
    bool NouzovyRezim = false;
};

Module1State& Module1();

// Back to the initial values (start of the program, and every test).
void resetModule1();

// Shorthands for the two error objects every handler uses.
inline ErrObject& Err() { return Module1().Err; }
inline Fronta& FrontaUdalosti() { return Module1().FrontaUdalosti; }
