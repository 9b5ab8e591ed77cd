#pragma once
#include "database/bench/BenchDatabase.h"
#include "core/catalogue/Catalogue.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <functional>

// What the window benchmarks share: "NAME --create DB" builds a database, "NAME DB" opens it
// through the catalogue and runs the measurement offscreen.
namespace windowbench {

using namespace benchdatabase;
using benchdatabase::start;

// start with an application that shows windows.
inline int start(int argc, char** argv, const std::function<int(QApplication&, QTextStream&)>& body)
{
    return start<QApplication>(argc, argv, body);
}

inline int run(int argc, char** argv, const char* name, const std::function<void(QSqlDatabase&)>& create,
               const std::function<void(QTextStream&)>& measure)
{
    return start(argc, argv, [&](QApplication& app, QTextStream& out) {
        const QStringList args = app.arguments().mid(1);
        const bool creating = args.value(0) == QLatin1String("--create");
        const QString target = creating ? args.value(1) : args.value(0);
        if (target.isEmpty()) {
            out << "usage: " << name << " [--create] DB\n";
            return 2;
        }
        if (creating && !target.startsWith(QLatin1String("pg:")) && QFileInfo::exists(target)) {
            out << target << " exists\n";
            return 2;
        }
        if (creating) {
            QSqlDatabase db = openTarget(target);
            create(db);
            out << "created " << target << "\n";
            return 0;
        }
        DE1().open(catalogueSettings(target));
        measure(out);
        DE1().close();
        return 0;
    });
}

}  // namespace windowbench
