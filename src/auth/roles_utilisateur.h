#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

// The role strings that every subsystem tests exactly.
namespace roles {
inline const QString kAdmin = QStringLiteral("Admin");
inline const QString kUser = QStringLiteral("User");
inline const QString kAppro = QStringLiteral("Appro");
inline const QString kPresence = QStringLiteral("PRESENCE");
inline const QString kPresenceCarte = QStringLiteral("PRESENCE_CARTE");

// Value and entry text of the form's role choice: "Présence & Cartes" only in a school sector or
// when the edited user already has that role.
QList<QPair<QString, QString>> rolesProposes(const QString& secteur, const QString& roleActuel);
// Badge colour of a role on the user card.
QColor couleurRole(const QString& role);
// Name of the sign drawn beside the role ("admin", "stock", "personne").
QString signeRole(const QString& role);
}  // namespace roles
