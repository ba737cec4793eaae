#pragma once

#include <QString>

// The device's preferences as the screens and services read them: a key, the value or the default.
namespace preference {
QString texte(const QString& cle, const QString& defaut = {});
// The same, `defaut` also when the value is kept but empty: the server sends some settings blank.
QString renseigne(const QString& cle, const QString& defaut);
bool oui(const QString& cle, bool defaut = false);
// A setting kept as text (as the account server sends them) that says "oui".
bool estOui(const QString& cle);
qint64 entier(const QString& cle, qint64 defaut = 0);
double nombre(const QString& cle, double defaut = 0);
}  // namespace preference
