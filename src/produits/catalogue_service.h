#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>

#include "core/serveur_client.h"
#include "core/types.h"

class DatabaseService;
class Executor;

// Who the catalogue works for, read from the preferences when it opens.
struct ContexteCatalogue {
  QString idm;
  QString idSuc;
  QString role;
  QString secteur;
  QString internetOnly = QStringLiteral("non");

  static ContexteCatalogue lire();
  bool enLigne() const { return internetOnly == QLatin1String("oui"); }
  bool admin() const { return role == QLatin1String("Admin"); }
  bool adminOuAppro() const { return admin() || role == QLatin1String("Appro"); }
  // Health sectors list services rather than products.
  bool secteurSante() const;
};

// The catalogue's data side: its server endpoint, its branch list, its local pages and search,
// and the column upgrades run when it opens on a local database.
class CatalogueService {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kMaxRecherche = 200;
  static constexpr int kDelaiApiMs = 15000;
  static const QString kChemin;

  // One form post to the catalogue endpoint; the whole answer when its status is "success".
  // Throws "Mode hors ligne" (nothing sent) unless internetOnly is "oui", "HTTP <code>" for a status
  // other than 200, the answer's message (or "Erreur API") for a refusal.
  static QCoro::Task<QJsonObject> appelerLeServeur(QString internetOnly, QString action,
                                                   ChampsFormulaire champs);

  // The firm's branches; a server row with `id` and no `id_suc` gets it as `id_suc`.
  static QCoro::Task<Rows> _loadSuccursals(ContexteCatalogue c);

  static int compterLocal(Executor& db, const QString& idm, const QString& idSuc);
  // Page `page` (from 0): most stock first, then by name, then by id.
  static Rows pageLocale(Executor& db, const QString& idm, const QString& idSuc, int page);
  // The text as typed, lower-cased but not trimmed, found literally in the name or the barcode;
  // names starting with it first, then barcodes starting with it, then the rest.
  static Rows rechercheLocale(Executor& db, const QString& idm, const QString& idSuc, const QString& texte);

  // Server rows as the screen keeps them.
  static Rows lignesJson(const QJsonValue& valeur);
};
