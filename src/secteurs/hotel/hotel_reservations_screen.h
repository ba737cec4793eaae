#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <optional>

#include "core/types.h"
#include "secteurs/hotel/ecran_cartes_hotel.h"
#include "secteurs/hotel/hotel_service.h"

// "Réservations": the branch's live reservations, the sheet that books a room over a period with its
// deposit, the deposit receipt and its withdrawal (Admin), cancellation, and the arrival that opens
// the stays screen on the reservation's check-in.
class HotelReservationsScreen : public EcranCartesHotel {
  Q_OBJECT
 public:
  explicit HotelReservationsScreen(QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  bool isAdmin() const;
  const Rows& reservations() const { return _reservations; }
  const Rows& chambres() const { return _chambres; }

  QCoro::Task<> _load() override;
  QCoro::Task<> _ajouter();
  QCoro::Task<> _annuler(Row reservation);
  QCoro::Task<> _arrivee(Row reservation);
  QCoro::Task<> _annulerAcompte(Row reservation);
  QCoro::Task<> _reimprimerRecu(Row reservation);

  // The overlap with the lists in memory, reservations before stays; nothing when free.
  std::optional<QString> _collision(const QString& numero, const QDateTime& debut,
                                    const QDateTime& fin) const;
  static QString _periodeCourte(const QVariant& debut, const QVariant& fin);

 private:
  // A period a room is held for: a reservation's or a stay's, by its place in its list.
  struct Occupation {
    QDateTime debut;
    QDateTime fin;
    qsizetype rang;
    bool sejour;
  };
  struct Lecture {
    Rows reservations;
    Rows chambres;
    Rows tarifs;
    Rows sejours;
    QStringList modes;
  };
  QCoro::Task<Lecture> _lire();
  void _montrer(Lecture l);
  void _indexer();
  void _afficher() override;
  QWidget* _carte(const Row& reservation, int rang) override;

  Rows _reservations;
  Rows _tarifs;
  Rows _sejours;
  QStringList _modes{QStringLiteral("Cash")};
  QString _role;
  bool _loading = true;
  // The periods each room number is held for, reservations first, read once per load.
  QHash<QString, QList<Occupation>> _occupations;
};
