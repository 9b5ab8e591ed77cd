#pragma once
#include <QString>

class QWidget;

// Name of the configuration file beside both programs.
inline constexpr const char* kIniFileName = "Revize.ini";
inline constexpr const char* kLogFileName = "velunlog.txt";

// A key of Revize.ini (CestaINI): the value without surrounding blanks, or the default.
QString Cti_INI(const QString& section, const QString& key, const QString& defaultValue);
void Zapis_INI(const QString& section, const QString& key, const QString& value);

QString Docasny_adresar();  // the temporary folder, without a trailing "/"
void Prazdna_procedura(const QString& source, const QString& target);

// Folder chosen by the user, with one trailing "/", or empty text when cancelled.
QString Vyber_slozku(QWidget* owner);

bool SouborExistuje(const QString& path);
QString Adresar_cesty(const QString& path);
QString Bez_uvozovek(const QString& text);
