#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>

#include "core/serveur_client.h"

// The requests of the maker's staff console: firms filtered on the account server, and push
// messages to firms and to parents. Every request is authorised by the maker's own firm id
// (`idm_admin`), which the caller reads from the installation's settings.
namespace saasConsole {

inline const QString kChemin = QStringLiteral("/meruva/mob/api_saas_notifications.php");
inline const QString kCheminPush = QStringLiteral("/meruva/mob/api_push.php");
inline constexpr int kDelaiListeMs = 25000;
inline constexpr int kDelaiJoignablesMs = 20000;
inline constexpr int kDelaiEnvoiMs = 60000;
inline constexpr int kParPage = 20;

// The console's filters, sent as they are with every console request.
struct Filtres {
  QString idmAdmin;
  QString search;  // trimmed when sent
  QString pays;
  QString etat;
  QString commune;
  QString sysDebut;
  QString sysFin;
  ChampsFormulaire champs() const;
};

// The integer of a value's text form; nullopt when missing or not an integer.
std::optional<qint64> entier(const QJsonValue& valeur);

// A date as "yyyy-MM-dd".
QString fmtSys(const QDate& date);
// The period a preset sets ("today", "yesterday", "2days", "7days", "week", "month"), as
// "yyyy-MM-dd" bounds; any other value gives two empty bounds.
std::pair<QString, QString> bornesPreset(const QString& preset, const QDate& aujourdhui);

// What the server says of the recipients: how many it selects and how many have the application;
// -1 and -1 when the check failed.
struct Joignables {
  qint64 selected = -1;
  qint64 joignables = -1;
};
// Never fails: any failure gives -1 / -1.
QCoro::Task<Joignables> joignables(ChampsFormulaire filtres, ChampsFormulaire extra);

// The recipient line: its text and the kind of colour and icon it wears.
enum class GenreJoi { Attente, Inconnu, Groupe, GroupeVide, Joignable, Injoignable };
struct LigneJoi {
  QString texte;
  GenreJoi genre;
};
LigneJoi ligneAttente();
LigneJoi ligneJoi(const Joignables& j);

// The outcome of a send, as the console's floating message shows it.
struct ResultatEnvoi {
  bool succes = false;
  bool connexion = true;  // false: no answer or an unreadable one
  QString texte;
};
// Posts a send; `entreprises` adds the firm count to the success text when the answer has one.
QCoro::Task<ResultatEnvoi> envoyer(QString chemin, ChampsFormulaire champs, bool entreprises);

}  // namespace saasConsole
