#pragma once

#include <QString>
#include <stdexcept>

// A service that cannot do its job throws this, with a French message a screen can show as is.
class ErreurMeruva : public std::runtime_error {
 public:
  explicit ErreurMeruva(const QString& message)
      : std::runtime_error(message.toStdString()), _message(message) {}
  const QString& message() const { return _message; }

 private:
  QString _message;
};

// The text of any exception, for logs and "Erreur: " lines.
QString texteErreur(const std::exception& e);
QString texteErreurCourante(std::exception_ptr e);
