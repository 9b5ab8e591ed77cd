#pragma once
#include "database/schema/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

// Runs each work on a workstation of its own, all at once: each on a connection cloned from db,
// opened and declaring the program's schema version before they start together. What failed, a line a workstation: a refused open or the
// text of what the work threw.
inline QStringList runOnWorkstationsAtOnce(const QSqlDatabase& db, const std::vector<std::function<void(QSqlDatabase&)>>& works)
{
    std::latch start(std::ptrdiff_t(works.size()));
    std::mutex guard;
    QStringList failures;
    const auto fail = [&](const QString& why) {
        const std::lock_guard lock(guard);
        failures << why;
    };
    std::vector<std::thread> workstations;
    for (std::size_t i = 0; i < works.size(); ++i) {
        workstations.emplace_back([&, i] {
            const QString name = QStringLiteral("revize_test_workstation_%1").arg(i);
            {
                QSqlDatabase own = QSqlDatabase::cloneDatabase(db, name);
                const bool opened = own.open();
                if (!opened)
                    fail(QStringLiteral("%1: %2").arg(name, own.lastError().text()));
                else if (const QSqlError declared = schema::declareSchemaVersion(own); declared.isValid())
                    fail(QStringLiteral("%1: %2").arg(name, declared.text()));
                start.arrive_and_wait();
                if (opened) {
                    try {
                        works[i](own);
                    } catch (const std::exception& e) {
                        fail(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(e.what())));
                    }
                    own.close();
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (std::thread& workstation : workstations)
        workstation.join();
    return failures;
}
