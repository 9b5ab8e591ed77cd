/*
 * An exception that carries an error number, description, source and line, with what() giving the
 * description in UTF-8.
 */
#pragma once
#include <QString>
#include <exception>

// A failure with the number, description and source that the error convention logs.
class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description, QString source = {}, int line = 0)
        : number_(number), description_(std::move(description)), source_(std::move(source)), line_(line),
          what_(description_.toUtf8()) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    int line() const { return line_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QString source_;
    int line_;
    // Declared after description_, so it is built from the description already stored; holding the
    // bytes keeps what()'s pointer valid while the exception lives.
    QByteArray what_;
};
