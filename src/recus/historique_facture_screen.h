#pragma once

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QList>
#include <QWidget>

#include "recus/historique_factures_service.h"
#include "ui/declarations_widgets.h"

// The invoices of a period, one card per number and branch with its total per currency: reprint,
// and redating behind the admin password.
class HistoriqueFactureScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HistoriqueFactureScreen(QWidget* parent = nullptr);
  ~HistoriqueFactureScreen() override;

  bool chargement() const { return _chargement; }
  const QList<EntreeFacture>& entrees() const { return _entrees; }
  const QList<EntreeFacture>& entreesAffichees() const { return _affichees; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QString rapide() const { return _rapide; }
  QString succursale() const { return _idSuc; }
  bool peutRedater() const { return _peutRedater; }

  QCoro::Task<> _init();
  QCoro::Task<> appliquerPeriodeRapide(QString cle);
  QString texteIntervalle() const;
  QCoro::Task<> choisirPlageDates();
  QCoro::Task<> _chooseSuccursale();
  QCoro::Task<> chargerBonsSurPeriode(QDate debut, QDate fin);
  QCoro::Task<> _reload();
  void filtrerBons();
  QCoro::Task<> modifierDateFacture(EntreeFacture entree);
  void ouvrirImpression(const EntreeFacture& entree);

 private:
  void majEntete();
  void majListe();
  void ajouterCartes();
  QWidget* carte(const EntreeFacture& e, int rang);
  void message(const QString& texte, bool erreur);
  QString idmCourant() const;

  QList<EntreeFacture> _entrees, _affichees;
  bool _chargement = false;
  QDate _debut, _fin;
  QString _rapide = QStringLiteral("today");
  QString _role, _idm, _internetOnly = QStringLiteral("non"), _idSuc, _nomSuc;
  bool _peutRedater = false;
  int _generation = 0;
  int _cartesMontrees = 0;

  QLabel* _sousTitre;
  QToolButton* _boutonSuccursale;
  QLineEdit* _recherche;
  QPushButton* _periode;
  QList<QPushButton*> _puces;
  QProgressBar* _barre;
  QStackedWidget* _pile;
  QVBoxLayout* _cartes;
  QPushButton* _plus;
};
