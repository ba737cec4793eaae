#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>

#include "core/serveur_client.h"
#include "core/types.h"

class QJsonArray;

// One of the registers exchanged by hand with the tax endpoint: its table, its actions and its words.
struct RegistreTaxes {
  const char* table;
  const char* actionListe;
  const char* actionEnregistrer;
  const char* actionSupprimer;
  const char* actionExport;
  const char* champExport;  // the export's payload field
  const char* refusSansMessage;
  const char* dejaEnLigne;
  const char* motsExport;
  const char* motsImport;
  const char* ordre;  // column of the local list's order
  // What the local list reads: the cards, the search and the form need no more (a large register
  // pays for every column of every row).
  const char* colonnesListe;
};

// Where a tax screen works, read from the preferences when it opens.
struct ContexteTaxes {
  bool enLigne = false;  // internet_only "oui": every read and write goes to the endpoint
  QString idm, idSuc, role;
  bool admin() const { return role == QLatin1String("Admin"); }
  static ContexteTaxes lire();
};

struct FicheContribuable {
  QString nom, categorie, code, telephone, adresse;
};

// The tax records on the local tables or through the tax endpoint. Failures throw ErreurMeruva whose
// text the screens show after their own prefix.
namespace taxesDonnees {
extern const RegistreTaxes kServices;
extern const RegistreTaxes kContribuables;
extern const RegistreTaxes kLibelles;

inline constexpr const char* kChemin = "/meruva/mob/api_taxes_mobile.php";

// Posts the fields after `action` with a 15 s limit; gives the answer when its status is "success".
// Any failure throws "Exception: " followed by its text: "HTTP 500", the answer's message, else the
// register's word for a refusal without one.
QCoro::Task<QJsonObject> post(QString action, ChampsFormulaire champs, QString refusSansMessage);

// The local second "yyyyMMddHHmmss" followed by four random characters never given twice in that
// second on this device: replace-on-conflict inserts of two rows saved in one second must not meet.
QString nouvelIu();
// The default taxpayer code: "yyMMddHHmmss".
QString codeParDefaut();

// The local list's statement; its one argument is the firm.
QString sqlListe(const RegistreTaxes& r);
// The firm's live rows, local or from the endpoint; nothing without a firm id.
QCoro::Task<Rows> charger(const RegistreTaxes& r, ContexteTaxes c);
// The rows, in their order, that the search text finds: names and codes without regard to capitals,
// telephones as typed.
Rows filtrer(const RegistreTaxes& r, const Rows& lignes, const QString& texte);

// Adds (no iu) or renames a service.
QCoro::Task<> enregistrerService(ContexteTaxes c, std::optional<QString> iu, QString nom);
// Adds (no iu) or edits a taxpayer; false when, adding locally, a live taxpayer of the firm already
// has the code (nothing written). An edit keeps the code.
QCoro::Task<bool> enregistrerContribuable(ContexteTaxes c, std::optional<QString> iu, FicheContribuable f);
// Marks the row deleted.
QCoro::Task<> supprimer(const RegistreTaxes& r, ContexteTaxes c, QString iu);

// Sends every local row of the firm, deleted ones included; gives their number.
QCoro::Task<int> exporter(const RegistreTaxes& r, ContexteTaxes c);
// Stores the server's rows over the local ones by iu in one transaction, left "no"; a local row not
// yet sent and a row without iu are kept out. Gives the number of rows received.
QCoro::Task<int> importer(const RegistreTaxes& r, ContexteTaxes c);
// The same on rows already received (the benchmark and the tests feed it directly).
QCoro::Task<int> importerLignes(const RegistreTaxes& r, const QString& idm, const QJsonArray& recues);
}  // namespace taxesDonnees
