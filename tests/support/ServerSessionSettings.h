#pragma once
// Settings a server database or role can give every session, each of which changes how values are
// written or read: a connection and a tool of the programs must hold their own whatever these say.
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sessionsettings {

struct Setting {
    const char* name;
    const char* parameter;
    const char* value;   // as ALTER … SET writes it
    bool role = false;   // ALTER ROLE … IN DATABASE instead of ALTER DATABASE
};
inline void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

inline const Setting kSettings[] = {
    {"float_digits", "extra_float_digits", "-15"},
    {"float_digits_of_the_role", "extra_float_digits", "-15", true},
    {"date_style", "DateStyle", "'SQL, DMY'"},
    {"german_date_style_of_the_role", "DateStyle", "'German'", true},
    {"interval_style", "IntervalStyle", "'sql_standard'"},
    {"bytea_output", "bytea_output", "'escape'"},
    {"string_quoting", "standard_conforming_strings", "off"},
    {"encoding", "client_encoding", "'LATIN2'"},
    {"time_zone", "TimeZone", "'Pacific/Kiritimati'"},
    {"search_path", "search_path", "'pg_catalog'"},
};

inline std::string testName(const ::testing::TestParamInfo<Setting>& info) { return info.param.name; }

// Gives every new session on database (as user) setting.
inline void apply(const QSqlDatabase& admin, const Setting& s, const QString& database, const QString& user)
{
    const QString target = s.role ? QStringLiteral("ROLE \"%1\" IN DATABASE \"%2\"").arg(user, database)
                                  : QStringLiteral("DATABASE \"%1\"").arg(database);
    const QString statement = QStringLiteral("ALTER %1 SET %2 = %3").arg(target, QLatin1String(s.parameter), QLatin1String(s.value));
    QSqlQuery q(admin);
    ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
}

// Values whose text each setting changes: a real that extra_float_digits -15 wrote as 1000, a date
// that DateStyle writes as 05/01/2023, a moment, a text with a backslash and an apostrophe.
inline const QString kReportRow = QStringLiteral(
    "INSERT INTO revize (id, cislo, fakturacni_cena, dne, firma) VALUES (5, 'R5', 1234.56, '2023-01-05', 'C:\\cesta ''x''')");
inline const QString kLogRow = QStringLiteral("INSERT INTO velunlog (id, nazev_chyby, datum_chyby) VALUES (77, 'chyba', '2004-12-15 10:30:05')");
// The values as they must come back, read in a session of the defaults.
inline const QString kReportValues = QStringLiteral(
    "SELECT fakturacni_cena = 1234.56 AND CAST(dne AS TEXT) = '2023-01-05' AND firma = 'C:\\cesta ''x''' FROM revize WHERE id = 5");
inline const QString kLogValues = QStringLiteral("SELECT CAST(datum_chyby AS TEXT) = '2004-12-15 10:30:05' FROM velunlog WHERE id = 77");

}  // namespace sessionsettings
