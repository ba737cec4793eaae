#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// "Séjours": the stays in progress with their actions (extension, consumptions and their payment,
// stay voucher, check-out, cancellation) and the closed stays with their room amount; the check-in of a
// new stay, or of the reservation the screen was opened with once its lists are loaded.
class HotelSejoursScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageCartes = 20;

  explicit HotelSejoursScreen(Row reservation = {}, QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  bool _isAdmin() const;
  bool voitClotures() const { return _voirClotures; }
  void voirClotures(bool oui);
  const Rows& enCours() const { return _enCours; }
  const Rows& clotures() const { return _clotures; }
  int cartesAffichees() const { return _affichees; }

  QCoro::Task<> _load();
  Rows _filtrer(const Rows& liste) const;
  static double _montantCloture(const Row& sejour);
  QCoro::Task<> _checkin(Row reservation = {});
  // The loaded reservations of that room (but the one given), then its open stays; nothing when free.
  std::optional<QString> _collision(const QString& numero, const QDateTime& debut, const QDateTime& fin,
                                    const QString& iuReservation) const;
  QCoro::Task<> _checkout(Row sejour);
  QCoro::Task<> _payerConso(Row sejour);
  void _ficheClient(const Row& sejour);
  // The receipt of several currencies at once: one line per amount.
  static void _recuPaiementMulti(QWidget* ecran, const QString& chambreNumero, const QString& nom,
                                 const QString& telephone, const QString& modePaiement,
                                 const QList<QPair<QString, double>>& montants, const QString& note,
                                 const QString& reference,
                                 const QString& titre = QStringLiteral("REÇU DE PAIEMENT"));
  // The overrun line of a stay in progress, "" within its booking.
  QString ligneDepassement(const Row& sejour) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  struct Lecture {
    Rows enCours;
    Rows clotures;
    Rows chambres;
    Rows tarifs;
    Rows reservations;
    Row config;
    QStringList modes;
  };
  QCoro::Task<Lecture> _lire();
  void _montrer(Lecture l);
  void _ouvrirCheckinInitial();
  void _afficher();
  void _ajouterCartes();
  QWidget* _carte(const Row& sejour, int rang);
  QWidget* _carteEnCours(const Row& sejour);
  QWidget* _carteCloture(const Row& sejour);
  QCoro::Task<> _consommations(Row sejour);
  QCoro::Task<> _apresAction(QCoro::Task<bool> action);

  HotelService _service;
  Row _reservationInitiale;
  bool _checkinFait = false;
  bool _checkinEnAttente = false;
  Rows _enCours;
  Rows _clotures;
  Rows _chambres;
  Rows _tarifs;
  Rows _reservations;
  Row _config;
  QStringList _modes{QStringLiteral("Cash")};
  QString _role;
  bool _loading = true;
  bool _voirClotures = false;
  bool _reglementEnCours = false;
  Rows _filtrees;
  int _affichees = 0;

  elementsHotel::PileChargement* _pile;
  QLineEdit* _recherche;
  QPushButton* _ongletEnCours;
  QPushButton* _ongletClotures;
  QLabel* _vide;
  QScrollArea* _defile;
  QWidget* _cartes;
  QVBoxLayout* _listeCartes;
  QPushButton* _boutonCheckin;
};
