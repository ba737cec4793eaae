#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"
#include "tresorerie/ecran_rapport_caisse.h"
#include "tresorerie/rapport_caisse_donnees.h"

class BoutonOccupe;
class QLineEdit;

// The criteria of one savings-credit cash report, fixed when it is asked for.
struct CriteresFinances {
  QString idm;
  QString idsuc;  // exactly this branch, also when empty
  QString utilisateur;
  QString debut;
  QString fin;
  QString modePaiement;  // "Tous": every account
  QString devise;        // working currency
  bool tous = true;
};

// The figures and lists of the savings-credit cash report: members' deposits, withdrawals, loans
// and repayments and the co-operative's expenses, per currency, locally or through the account
// server when the device works online only.
class RapportCaisseScreenFinancesState {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_epargne_credit_mobile.php";
  static constexpr int kDelaiMs = 30000;

  QString secteur;
  bool enLigne = false;
  Rows utilisateurs;    // the all-users entry first once loaded
  QStringList comptes;  // "Tous" first once loaded
  QString modePaiement;
  // The server's answer for the report in progress (online only).
  std::optional<QJsonObject> rapportServeur;

  QCoro::Task<> _init();
  QCoro::Task<> _loadUsers();
  QCoro::Task<> chargerModesPaiement();
  // The decoded answer when its status is "success"; throws with the server's reason otherwise.
  QCoro::Task<QJsonObject> _apiEpargnePost(ChampsFormulaire champs);
  static Rows _apiListe(const QJsonValue& valeur);

  // The database answers at once: these read without suspending. Online they read rapportServeur.
  QStringList _fetchAllDevises(const CriteresFinances& c) const;
  QMap<QString, double> _fetchInitialBalances(const CriteresFinances& c) const;
  Rows _fetchOperations(const CriteresFinances& c, const QStringList& devises,
                        const QMap<QString, double>& soldes) const;
  QString _formatOperationLibelle(const QString& operation, const QString& type) const;
  // The name expenses are recorded under for that e-mail (the e-mail itself when unknown).
  static QString nomLocal(const QString& email);

  static TotauxRapport _calculateTotals(const Rows& lignes, const QStringList& devises,
                                        const QMap<QString, double>& soldes);
  static double _calculateCurrentBalance(const Rows& lignes, int i, const QString& devise,
                                         const QMap<QString, double>& soldes);
  // Every row's running balance at once, for the document.
  static QList<double> soldesCourants(const Rows& lignes, const QString& devise,
                                      const QMap<QString, double>& soldes);
};

// "Rapport de Trésorerie" of the savings-and-credit co-operatives: a period, a payment mode and a
// user, then the report as a PDF shown, saved or shared.
class RapportCaisseScreenFinances : public EcranRapportCaisse {
  Q_OBJECT
 public:
  explicit RapportCaisseScreenFinances(QWidget* parent = nullptr);

  RapportCaisseScreenFinancesState& etat() { return _etat; }
  // Loads both lists; the screen runs it once when it opens.
  QCoro::Task<> chargement();
  bool charge() const { return _charge; }

  void choisirModePaiement(const QString& mode);

  struct Rapport {
    CriteresFinances criteres;
    QStringList devises;
    QMap<QString, double> soldes;
    Rows lignes;  // the opening-balance row first when there is one
    TotauxRapport totaux;
    QString caissier;
  };
  QCoro::Task<Rapport> rassembler();
  QByteArray pdf(const Rapport& r, int* pages = nullptr) const;
  QCoro::Task<> _generateAndShowPdf();
  QCoro::Task<> _savePdfToAppDirectory(QString fichier) override;

 private:
  void _showPaymentModeModal();
  QString nomCaissier(const CriteresFinances& c) const;
  void setOccupe(bool oui);

  RapportCaisseScreenFinancesState _etat;
  bool _charge = false;
  QLineEdit* _champMode;
  BoutonOccupe* _pdf;
};
