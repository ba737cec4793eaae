#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/taux_change.h"
#include "core/types.h"

class Executor;

// The customer reports without widgets: the shared A4 frame, the three customer lists, the
// turnover by customer and the loyalty figures. Screens read the preferences and the database and
// hand the figures here; everything here is a plain function of its arguments.
namespace rapportsClients {

using Paires = QList<QPair<QString, QString>>;

// ---- the frame ----

struct Colonne {
  QString titre;
  bool droite = false;
  double poids = 1;
};

// One report: title band, information pairs, table and totals, footer "Page n/N" on every page.
struct Cadre {
  Cadre() = default;
  Cadre(QString e, QString s, QString t)
      : entreprise(std::move(e)), succursale(std::move(s)), titre(std::move(t)) {}
  QString entreprise, succursale, titre;
  Paires infos;
  QList<Colonne> colonnes;
  QList<QStringList> lignes;
  double taillePolice = 9;
  Paires totaux;
};
// Throws ErreurMeruva when the PDF cannot be written.
QByteArray produire(const Cadre& cadre, int* pages = nullptr);

// "#,##0.00" in French: every amount of these reports.

// ---- customer lists ----

// "Toutes" for all branches, then the name the branch sheet gave, then the own branch's name.
QString sucLabel(const QString& idSuc, const QHash<QString, QString>& nomsSuc, const QString& idSucPropre,
                 const QString& nomSucPropre);
// A copy of the loaded customers, kept to one branch unless the id is empty.
Rows clientsForReport(const Rows& charges, const QString& idSuc);

// What every list prints around its table.
struct EnteteListe {
  QString entreprise, adresse, telephone, nomSuccursale, agent, devise = QStringLiteral("FC");
  QString succursale;  // the label of the chosen branch
  QDateTime maintenant;
  bool avecCA = false;  // Admin on a local device
};

// A list is either a document or the message that replaces it.
struct Liste {
  QByteArray pdf;
  QString message;
  QString nomFichier;
  int lignes = 0;
};

// The year's paid and credit turnover of each named customer, every branch of the firm, in one
// grouped read; `annee` is the database's UTC year.
QHash<QString, double> caAnnee(Executor& db, const QString& idm, int annee);
int anneeUtcBase(Executor& db);

Liste listeClients(const EnteteListe& e, Rows clients, const QHash<QString, double>& ca);
Liste clientsAvecDette(const EnteteListe& e, Rows clients, const QHash<QString, double>& ca);
Liste clientsALivrer(const EnteteListe& e, Rows clients, const QDate& debut, const QDate& fin);

// ---- turnover by customer ----

struct LigneSource {
  QString client, dv;
  double t = 0;
};

struct LigneCA {
  QString client;
  QList<QPair<QString, double>> amounts;  // in the order the currencies first met the customer
  double total_conv = 0;
  double remise = 0;
};

struct RapportCA {
  QList<LigneCA> lignes;
  QStringList devises;  // ascending
};

double convertir(const QString& source, const QString& cible, double montant, double taux);
double caTotal(const LigneCA& ligne);
QString pdfSafe(const QVariant& valeur);

QList<LigneSource> sourcesLocales(Executor& db, const QString& idm, const QString& idSuc,
                                  const QString& debut, const QString& fin, const QString& defaut);
// The server's elements: `montant`, else `ca`; no currency counts in the default one.
QList<LigneSource> sourcesEnLigne(const QJsonArray& data, const QString& defaut);
RapportCA grouper(const QList<LigneSource>& sources, const QString& defaut);
void appliquerRemise(RapportCA& r, double pourcentage, const QString& devise, double taux);

struct EnteteCA {
  QString entreprise, nomSuccursale, adresse, telephone, agent, succursale, devise;
  QDate debut, fin;
  QDateTime maintenant;
  double pourcentage = 0, taux = tauxChange::kDefaut;
};
Cadre cadreCA(const EnteteCA& e, const RapportCA& r);

// ---- loyalty ----

struct ReglagesFidelite {
  QString devise = QStringLiteral("FC");
  QString montantPoints = QStringLiteral("1"), pointsFidelite = QStringLiteral("1");
  QString parUtilisation = QStringLiteral("non");
  QString montantUtilisation = QStringLiteral("1"), pointsUtilisation = QStringLiteral("1");
  static ReglagesFidelite lire();
};
// The money worth of a point balance under the firm's rule.
double computeEquiv(double solde, const ReglagesFidelite& r);

// "today", "semaine", "mois", "annee"; any other key counts as "mois".
QPair<QDate, QDate> periodeFiltre(const QString& cle, const QDate& aujourdhui);

Rows lignesFidelite(Executor& db, const QString& idm, const QString& idSuc, const QString& client,
                    const QString& type, const QString& debut, const QString& fin);
Rows rapportFideliteLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& debut,
                          const QString& fin);

struct LigneFidelite {
  QString client;
  double cumul = 0, utilise = 0, restant = 0, equivalent = 0;
};
// Rows gathered by trimmed name in order of first appearance; blank names skipped.
QList<LigneFidelite> grouperFidelite(const Rows& rows, const ReglagesFidelite& r);

Cadre cadreFideliteClient(const QString& entreprise, const QString& nomSuccursale, const QString& agent,
                          const QString& client, const QString& type, const Rows& lignes,
                          const std::optional<QDate>& debut, const std::optional<QDate>& fin,
                          const QDateTime& maintenant);
Cadre cadreFideliteGlobal(const QString& entreprise, const QString& nomSuccursale, const QString& agent,
                          const QList<LigneFidelite>& lignes, const QDate& debut, const QDate& fin,
                          const QString& devise, const QDateTime& maintenant);

}  // namespace rapportsClients
