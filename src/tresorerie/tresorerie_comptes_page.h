#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "tresorerie/releve_tresorerie.h"
#include "tresorerie/tresorerie_service.h"
#include "ui/declarations_widgets.h"

// The treasury ledger's screen: the firm's accounts with their balances per currency, the total per
// currency, the forms that create, edit and remove accounts and record deposits, withdrawals and
// transfers (the role "Admin" only), the movement history, the statement and the exchange of the
// ledger with the server. It writes only through TresorerieService.
class TresorerieComptesPage : public QWidget {
  Q_OBJECT
 public:
  explicit TresorerieComptesPage(QWidget* parent = nullptr);
  ~TresorerieComptesPage() override;

  // Reads the preferences, then the accounts, the balances and the currencies.
  QCoro::Task<> _load();

  bool isAdmin() const { return _role == QLatin1String("Admin"); }
  bool chargement() const { return _chargement; }
  const Rows& comptes() const { return _comptes; }
  const SoldesTresorerie& soldes() const { return _soldes; }
  const QStringList& devises() const { return _devises; }

  // The account's accepted currencies, or the page's list when it names none.
  QStringList _devisesDuCompte(const std::optional<Row>& compte) const;
  // The currencies both accept, in the order of `a`; the page's list when they share none.
  QStringList _devisesCommunes(const Row& a, const Row& b) const;
  QString _nomCompte(const QString& iu) const;
  // Per currency, in the order first met, over every account of the balances.
  QList<QPair<QString, double>> _totauxParDevise() const;

  // The forms; each completes when its sheet has closed.
  QCoro::Task<> _formulaireCompte(std::optional<Row> compte = std::nullopt);
  QCoro::Task<> _formulaireMouvement(bool apport);
  QCoro::Task<> _formulaireTransfert();
  QCoro::Task<> _confirmerSuppression(Row compte);

  // The history sheet of one account or all; completes once it is closed and the page reloaded.
  QCoro::Task<> _ouvrirHistorique(QString compteIu = {});
  QCoro::Task<bool> _confirmerAnnulation(Row mouvement);
  // The statement sheet of one account or all; completes once the output dialog is done.
  QCoro::Task<> _ouvrirRapport(QString compteIu = {});
  QCoro::Task<> _optionsPdf(QByteArray pdf);
  QCoro::Task<QString> _enregistrerPdf(QByteArray pdf);

  // The exchange with the server (local data only).
  QCoro::Task<> _exporter();
  QCoro::Task<> _importer();
  // Writes received rows into the table by (iu, firm); gives how many were written.
  int _poser(const QString& table, const std::optional<QJsonArray>& lignes);

  // The form sheet shared by every form: `champs` fills it, `action` runs on "ENREGISTRER" and answers
  // whether the sheet may close. True when it closed on a success.
  using ConstructeurChamps = std::function<void(QVBoxLayout* champs, QDialog* feuille)>;
  using ActionFeuille = std::function<QCoro::Task<bool>()>;
  QCoro::Task<bool> _feuille(ConstructeurChamps champs, QString succes, ActionFeuille action, QString titre,
                             bool rechargerApres = true);

  // Messages at the bottom of the page, while it is shown.
  void messageSucces(const QString& texte);
  void messageAttention(const QString& texte);
  void messageErreur(const QString& texte);

 private:
  void construire();
  void afficher();
  QWidget* carteTotal();
  QWidget* actions();
  QWidget* carteCompte(const Row& compte);
  QWidget* vide();
  void remplirMenuCompte(const Row& compte, QMenu* menu);
  void placerBoutonFlottant();
  QDialog* _attendre(const QString& texte);
  QWidget* _dateSelecteur(QDialog* feuille, std::shared_ptr<QDate> date, const QString& label,
                          std::function<void()> change = {});
  QCoro::Task<std::optional<std::pair<QDate, QDate>>> periode(QString titre);
  // The date, amount and reason of a deposit, withdrawal or transfer; gives what refreshes the balance
  // hint and the amount's currency, already run on each currency the user picks.
  std::function<void()> _champsMouvement(QVBoxLayout* z, QDialog* feuille,
                                         std::shared_ptr<struct FormMouvementTreso> f, QComboBox* devises);
  QCoro::Task<bool> _actionMouvement(std::shared_ptr<struct FormMouvementTreso> f);
  QCoro::Task<bool> _actionTransfert(std::shared_ptr<struct FormMouvementTreso> f);
  QCoro::Task<bool> _actionCompte(std::shared_ptr<struct FormCompteTreso> f);
  QCoro::Task<bool> _actionRapport(std::shared_ptr<struct FormRapportTreso> f);
  QCoro::Task<> lancerFeuille(QPointer<QDialog> feuille, ActionFeuille action);
  QCoro::Task<> chargerHistorique(QPointer<QDialog> feuille, QString compteIu, QString recherche, int numero);
  void remplirHistorique(QDialog* feuille, const Rows& lignes);
  QWidget* _tuileMouvement(const Row& mouvement, QDialog* feuille);
  QCoro::Task<QStringList> _chargerDevises();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool _chargement = true;
  bool _online = false;
  bool _controleFonds = false;
  QString _idm, _idsuc, _role, _nom, _nomSuccursale, _entreprise, _adresse, _telephone;
  Rows _comptes;
  SoldesTresorerie _soldes;
  QStringList _devises{QStringLiteral("USD"), QStringLiteral("FC")};
  int _chargements = 0;
  int _demandesHistorique = 0;

  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _contenu = nullptr;
  QWidget* _corps = nullptr;
  QPushButton* _nouveau = nullptr;
  QToolButton* _menu = nullptr;
};
