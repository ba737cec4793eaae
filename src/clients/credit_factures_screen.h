#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QMap>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "clients/credit_service.h"
#include "core/types.h"

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// One customer's credit: the unpaid invoices and the earlier debt, the totals per currency, the
// intake of a debt payment (cash or mobile money) spread over the invoices, and the debt receipt.
//
// Page arguments: client, telephone, ouvrirEncaissement (bool: the intake opens once after the
// first load when something is owed).
class CreditFacturesScreen : public QWidget {
  Q_OBJECT
 public:
  // A payment the service refused or failed, kept to be sent again with its reference.
  struct PaiementEnAttente {
    QString mode, devise, cible, reference;
    double montant = 0;
  };
  // What the intake sheet gives.
  struct Saisie {
    QString montant, devise, mode, cible;
    bool plusAncienne = true;
  };

  explicit CreditFacturesScreen(const QVariantMap& args, QWidget* parent = nullptr);
  ~CreditFacturesScreen() override;

  bool chargement() const { return _chargement; }
  const Rows& lignes() const { return _lignes; }
  double totalDette() const { return _totalDette; }
  QString pivot() const { return _pivot; }
  QString erreur() const { return _erreur; }
  const std::optional<PaiementEnAttente>& enAttente() const { return _enAttente; }
  QByteArray dernierRecu() const { return _dernierRecu; }
  QString dernierFichierRecu() const { return _dernierFichierRecu; }

  QCoro::Task<> _load();
  QCoro::Task<> _encaisser();
  // False when the service failed: the payment then waits with its reference.
  QCoro::Task<bool> _appliquerPaiement(QString mode, QString devise, QString cible, double montant);
  QCoro::Task<> _recuPaiement(QString mode, QString devise, double montant);
  QCoro::Task<> _showPdfOptionsBytes(QByteArray pdf);
  QString _dev() const;

 Q_SIGNALS:
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void montrer();
  void montrerErreur(const QString& texte, std::function<void()> reessayer);
  void placerBoutons();
  QCoro::Task<std::optional<Saisie>> feuille();
  QCoro::Task<> ouvrirFacture(QString facture);

  CreditService _credit;
  QString _client, _telephone;
  bool _ouvrirEncaissement = false;

  Rows _lignes;
  double _totalDette = 0;
  QStringList _devises;  // in order of first appearance
  QMap<QString, std::array<double, 3>> _totaux;
  QString _pivot = QStringLiteral("FC");
  bool _chargement = true;
  bool _charge = false;
  bool _admin = false;
  bool _encaissementOuvert = false;
  QByteArray _dernierRecu;
  QString _dernierFichierRecu;
  QString _reference;
  std::optional<PaiementEnAttente> _enAttente;
  QString _erreur;
  int _generation = 0;
  std::function<void()> _reessayer;

  QFrame* _bandeauErreur;
  QLabel* _texteErreur;
  QStackedWidget* _pile;
  QVBoxLayout* _conteneur;
  QWidget* _contenu = nullptr;
  QPushButton* _imprimer;
  QPushButton* _encaisserBouton;
};
