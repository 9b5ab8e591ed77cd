#pragma once
#include <QString>

// The folder of the running program; everything "beside the program" lives here.
namespace programfolder {
QString path();                       // without a trailing "/"
QString file(const QString& name);    // path() + "/" + name
void setOverride(const QString& folder);  // tests run against a folder of their own; empty: the real one
}  // namespace programfolder
