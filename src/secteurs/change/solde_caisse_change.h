#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/types.h"
#include "secteurs/change/niveaux_tresorerie_change.h"

class Executor;
struct BornesPeriode;
struct ReponseServeur;

// Who is signed in, as the cash balances page read it at its last load.
struct ContexteSoldeCaisse {
  bool enLigne = false;
  bool reglesFonds = false;  // solde_conditionne_sortie
  QString idm, idSuc, role, nom, email, nomSuccursale, entreprise, adresse, telephone;
  bool admin() const { return role == QLatin1String("Admin"); }
  static ContexteSoldeCaisse lire();
};

// A holder lacks the money for a movement; carries what the holder has.
class FondsInsuffisantsCaisse : public ErreurMeruva {
 public:
  explicit FondsInsuffisantsCaisse(double disponible);
  // The firm's refusal in its own words (where and when the money was taken).
  FondsInsuffisantsCaisse(double disponible, const QString& message)
      : ErreurMeruva(message), _disponible(disponible) {}
  double disponible() const { return _disponible; }

 private:
  double _disponible;
};

// Where the firm's exchange money is: the bank, each branch (in the order read) and, online, the
// holders of each branch.
struct NiveauxCaisse {
  QMap<QString, double> banque;
  QList<QPair<QString, QMap<QString, double>>> agences;
  QMap<QString, QList<DetenteurAgence>> detenteurs;
  bool capital = false;
};

// One movement between two holders: the out row leaves `sortant`, the in row enters `entrant`.
struct PaireCaisse {
  QString date, devise, heure, reference;
  double montant = 0;
  QString idSucSortie, idSucEntree;
  QString iuSortant, nomSortant, typeSortie, libelleSortie;
  QString iuEntrant, nomEntrant, typeEntree, libelleEntree;
  // The out row is not held to the holder's balance (a bank movement, or funds the firm leaves free).
  bool sortieLibre = true;
};

struct DonneesRapportCaisse {
  QMap<QString, double> ouverture;
  QStringList ordreOuverture;  // currencies of `ouverture` in the order they came
  Rows mouvements;
};

struct BilanTransfertCaisse {
  int ajouts = 0;
  int misesAJour = 0;
};

// The exchange cash ledger as the cash balances page sees it: every holder's balances, the
// treasury levels, the movements between holders, the cash report, the history and the transfer
// with the server. Reads and writes the local ledger, or only the server when the device works
// online. Failures throw ErreurMeruva with the text the page shows.
class SoldeCaisseChange {
 public:
  SoldeCaisseChange() = delete;
  static const QString kBanque;  // "__BANQUE__"

  static QString typeFr(const QString& type);
  static double toDouble(const QVariant& valeur);
  // "—" for none; else sorted by code, "#,##0.##" and the code, three spaces apart.
  static QString montants(const QMap<QString, double>& montants);
  // Checks an answer of api_caisse_change.php and gives its JSON.
  static QJsonValue decode(const ReponseServeur& reponse);
  // The JSON object of an answer whose status must be "success".
  static QJsonObject objetSucces(const ReponseServeur& reponse);

  static QCoro::Task<Rows> chargerSoldes(ContexteSoldeCaisse ctx);
  static QCoro::Task<NiveauxCaisse> chargerNiveaux(ContexteSoldeCaisse ctx, QStringList succursales);
  static QCoro::Task<Rows> mouvementsDetenteur(ContexteSoldeCaisse ctx, BornesPeriode bornes, QString iu,
                                               QString idSuc, QString recherche);

  // Movements. Each gives the movement id.
  static QString nouvelIu();
  static void insererPaire(Executor& executor, const ContexteSoldeCaisse& ctx, const PaireCaisse& p);
  // Its out row, then its in row, as insererPaire() writes them.
  static QList<Row> lignesPaire(const ContexteSoldeCaisse& ctx, const PaireCaisse& p);
  static double soldeHorsLigne(Executor& executor, const ContexteSoldeCaisse& ctx, const QString& idSuc,
                               const QString& iu, const QString& devise);
  static QCoro::Task<QString> enregistrerCapital(ContexteSoldeCaisse ctx, QString date, QString devise,
                                                 double montant);
  static QCoro::Task<QString> enregistrerMouvementBanque(ContexteSoldeCaisse ctx, QString date,
                                                         QString devise, QString idSuc, bool retrait,
                                                         double montant);
  // compteIu empty: no treasury account; compteNom: its name as the page knows it.
  static QCoro::Task<QString> enregistrerInitial(ContexteSoldeCaisse ctx, QString compteIu, QString compteNom,
                                                 QString date, QString devise, QString idSuc, double montant);
  static QCoro::Task<QString> enregistrerDotation(ContexteSoldeCaisse ctx, QString date, QString devise,
                                                  QString idSuc, Row caissier, double montant);
  static QCoro::Task<QString> enregistrerRestitution(ContexteSoldeCaisse ctx, Row admin, QString date,
                                                     QString devise, QString idSuc, double montant);
  // The firm's users (email, nom, role, id_suc); empty on any failure.
  static QCoro::Task<Rows> chargerCaissiers(ContexteSoldeCaisse ctx);
  // A movement's amount as typed ("5 000 000", "1,5"): above zero, or refused with its reason.
  static lecteurNombre::MontantSaisi lireMontant(const QString& texte);

  // Cash report of days "yyyy-MM-dd" (empty cashier or branch: all).
  static QCoro::Task<DonneesRapportCaisse> chargerRapport(ContexteSoldeCaisse ctx, QString caissier,
                                                          QString debut, QString fin, QString idSuc);

  // History of the forms' movements; both days or none.
  static QCoro::Task<Rows> chargerHistorique(ContexteSoldeCaisse ctx, QString debut, QString fin,
                                             QString recherche);
  // Cancels the movement (both rows of a pair; an opening balance's treasury exit with it).
  static QCoro::Task<> supprimerOperation(ContexteSoldeCaisse ctx, Row ligne);
  static QCoro::Task<BilanTransfertCaisse> importer(ContexteSoldeCaisse ctx, QString debut, QString fin);
  // Merges the server's rows in one transaction.
  static BilanTransfertCaisse fusionner(Executor& executor, const QString& idm, const Rows& lignes);
  // No row: nullopt (nothing sent).
  static QCoro::Task<std::optional<BilanTransfertCaisse>> exporter(ContexteSoldeCaisse ctx, QString debut,
                                                                   QString fin);
  static constexpr int kLot = 400;

  // Tests: an injected fault before the opening-balance row is written.
  static void setPanneInitial(bool oui);
};
