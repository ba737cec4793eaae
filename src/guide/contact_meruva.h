#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <optional>

// How the maker is reached: the installation's built-in details, replaced by the account server's
// when it answers.
namespace contactMeruva {
inline constexpr char kTelephoneDefaut[] = "+243 815 550 100";
inline constexpr char kWhatsAppDefaut[] = "+243 815 550 100";
inline constexpr char kEmailDefaut[] = "contact@meruva.invalid";

inline constexpr int kDelaiContactMs = 15000;
inline constexpr int kDelaiTicketMs = 40000;

struct Coordonnees {
  QString telephone = QString::fromUtf8(kTelephoneDefaut);
  QString whatsapp = QString::fromUtf8(kWhatsAppDefaut);
  QString email = QString::fromUtf8(kEmailDefaut);
};

// GET /meruva/mob/contact_groupevorsa.php: the object when its "status" is "success", else none (no
// answer, time limit, another body). `seul200`: any status but 200 is a failure too.
QCoro::Task<std::optional<QJsonObject>> lire(bool seul200 = false);
// Each of "telephone", "whatsapp" and "email" present in the answer replaces the value held.
void appliquer(Coordonnees& c, const QJsonObject& reponse);
// The chat link keeps the digits only.
QString chiffresSeuls(const QString& numero);
}  // namespace contactMeruva
