#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QStringList>
#include <optional>

#include "core/serveur_client.h"
#include "fidelite/fidelite_types.h"

class Executor;
class TravailleurBase;

// The loyalty engine: accounts, the point ledger and its queries, on the local database or, in
// online-only mode, through the loyalty endpoint of the account server.
class FideliteService {
 public:
  FideliteService() = delete;
  static const QString kChemin;  // "/meruva/mob/api_fidelite_comptes.php"
  static constexpr int kDelaiMs = 25000;
  static const QString kAlphabet;  // account numbers and salts

  // ---- accounts ----
  static QCoro::Task<QList<CompteFidelite>> chercher(QString texte, int limite = 40);
  static QCoro::Task<std::optional<CompteFidelite>> parTelephone(QString telephone);
  static QCoro::Task<std::optional<CompteFidelite>> parIu(QString iu);
  static QCoro::Task<DetailAcheteur> compteDeLAcheteurDetail(QString client, QString telephone);
  static QCoro::Task<std::optional<CompteFidelite>> compteDeLAcheteur(QString client, QString telephone);
  static ClauseIdentite clauseIdentite(const QString& client, const QString& compteIu);
  static QCoro::Task<ResultatFidelite> creerCompte(QString code, QString confirmation, QString client,
                                                   std::optional<CompteFidelite> parrain, QString telephone,
                                                   bool sansCode = false);
  static QString genererNumero();
  static QString empreinte(const QString& code, const QString& sel);
  static QCoro::Task<bool> verifierCode(CompteFidelite compte, QString code);
  static QCoro::Task<std::optional<QString>> motifSiBoucle(QString filleulIu, QString parrainIu);
  // The edit operations answer the changed record in `compte` (coroutines take their arguments by value).
  static QCoro::Task<ResultatFidelite> changerParrain(CompteFidelite compte,
                                                      std::optional<CompteFidelite> parrain);
  static QCoro::Task<ResultatFidelite> modifierCompte(CompteFidelite compte, QString nom, QString telephone);
  static QCoro::Task<ResultatFidelite> reinitialiserCode(QString code, CompteFidelite compte,
                                                         QString confirmation);
  static QCoro::Task<SoldeFidelite> soldeDuClient(QString client, QString telephone);

  // ---- points at the till ----
  static QCoro::Task<double> crediterAchat(CompteFidelite compte, QString jour, QString facture,
                                           QString cleVente, std::optional<PointsParRole> parRole,
                                           double totalPoints);
  static QCoro::Task<double> crediterMonnaie(CompteFidelite compte, QString jour, QString facture,
                                             QString cleVente, double points);
  // The points that `argent`, money of the points' own currency, spends at the rate that values the
  // balance: the whole balance once `argent` reaches its value to the cent. What the sheet estimates,
  // the ledger writes and the receipt's balance follows.
  static double pointsDepenses(double argent, double soldePoints);
  static QCoro::Task<double> payerAvecPoints(QString client, QString compteIu, QString jour, QString facture,
                                             QString cleVente, QString telephone, double argentEnPoints,
                                             double soldePoints, double totalFacture, double valeurSolde);
  static QCoro::Task<int> annulerGainsFacture(QString facture);
  static QCoro::Task<ResultatAchatPoints> acheterPoints(CompteFidelite compte, QString modePaiement,
                                                        double montant);
  static QCoro::Task<int> reparerPointsProduit();
  // The roles whose rows the server did not accept.
  static QCoro::Task<QStringList> _ecrireParts(CompteFidelite compte, QString jour, QString facture,
                                               QString cleVente, QList<PartPoints> parts);

  // ---- queries ----
  static QCoro::Task<QVariantMap> historiqueCompte(CompteFidelite compte);
  static QCoro::Task<Rows> rapportPoints(QString debut, QString fin, QString succursale);
  static QCoro::Task<QVariantMap> totauxParNature(QString debut, QString fin, QString succursale);
  static QCoro::Task<double> monnaieGardeeEntre(QString debut, QString fin);

  // ---- shared by the engine ----
  static QCoro::Task<std::optional<QJsonObject>> _post(QString action, ChampsFormulaire champs);
  static bool _enLigne();
  static QCoro::Task<Executor*> _base();
  // Reads that grow with the ledger (reports, counts over a client's sales) run here, off the UI
  // thread; the caller has awaited _base().
  static TravailleurBase& _travailleur();
  static QCoro::Task<Row> _ligne(QString iu);
  static QString _sel();
  static QString _fenetreValidite();
  static std::pair<double, QString> _valeurEnArgent(double points);

 private:
  static QCoro::Task<bool> _numeroPris(QString numero);
  static QCoro::Task<QString> _numeroLibre();
  static QCoro::Task<void> _renommerLignes(QString ancien, QString compteIu, QString nouveau);
  static QCoro::Task<std::optional<QString>> _modifier(QString iu, Row colonnes, QString action,
                                                       QString sansReponse, QString refusSansMessage);
};
