#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <optional>

#include "core/types.h"
#include "secteurs/hotel/ecran_cartes_hotel.h"
#include "secteurs/hotel/hotel_service.h"

// "Séjours": the stays in progress with their actions (extension, consumptions and their payment,
// stay voucher, check-out, cancellation) and the closed stays with their room amount; the check-in of a
// new stay, or of the reservation the screen was opened with once its lists are loaded.
class HotelSejoursScreen : public EcranCartesHotel {
  Q_OBJECT
 public:
  explicit HotelSejoursScreen(Row reservation = {}, QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  bool _isAdmin() const;
  bool voitClotures() const { return _voirClotures; }
  void voirClotures(bool oui);
  const Rows& enCours() const { return _enCours; }
  // Locally a closed stay holds only what the search needs until its card is made.
  const Rows& clotures() const { return _clotures; }

  QCoro::Task<> _load() override;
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
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  struct Lecture {
    Rows enCours;
    Rows clotures;
    ComptesSejoursHotel dus;
    Rows chambres;
    Rows tarifs;
    Rows reservations;
    Row config;
    QStringList modes;
  };
  QCoro::Task<Lecture> _lire();
  void _montrer(Lecture l);
  void _ouvrirCheckinInitial();
  void _afficher() override;
  QWidget* _carte(const Row& sejour, int rang) override;
  bool _preparerCartes(int debut, int fin) override;
  QWidget* _carteEnCours(const Row& sejour);
  QWidget* _carteCloture(const Row& sejour);
  QCoro::Task<> _consommations(Row sejour);
  QCoro::Task<> _apresAction(QCoro::Task<bool> action);

  Row _reservationInitiale;
  bool _checkinFait = false;
  bool _checkinEnAttente = false;
  Rows _enCours;
  Rows _clotures;
  ComptesSejoursHotel _dus;
  QHash<qint64, Row> _sejoursEntiers;  // the closed stays read whole since the load, by id
  Rows _tarifs;
  Rows _reservations;
  Row _config;
  QStringList _modes{QStringLiteral("Cash")};
  QString _role;
  bool _loading = true;
  bool _voirClotures = false;
  bool _reglementEnCours = false;

  QPushButton* _ongletEnCours;
  QPushButton* _ongletClotures;
};
