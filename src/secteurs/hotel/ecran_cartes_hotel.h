#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"
#include "ui/declarations_widgets.h"

namespace elementsHotel {
class PileChargement;
}

// A front-desk screen of guests' cards: the title bar (with one tool button when `nomOutil` is given),
// the search, the tabs, the cards made in batches as the list scrolls, the text when none is left, the
// loading ring or failure over them, and the floating main button that books a room.
class EcranCartesHotel : public QWidget {
  Q_OBJECT
 public:
  // Cards are made as the list scrolls, this many at a time.
  static constexpr int kPageCartes = 20;

  struct Options {
    QString nom;  // the screen's object name
    QString titre;
    QString nomOutil;
    QString texteOutil;
    QString aideOutil;
    QString aideRecherche;
    QStringList champsRecherche;  // the row's fields the search looks in
    QStringList onglets;          // the tabs' object names
    QString texteVide;
    QString nomDefile;
    QString texteBouton;
    QString nomBouton;
    QString tache;  // names the loads in the log when they fail
  };

  int cartesAffichees() const { return _affichees; }
  virtual QCoro::Task<> _load() = 0;
  // The rows of `liste` that hold the search's text in one of the searched fields.
  Rows _filtrer(const Rows& liste) const;

 protected:
  EcranCartesHotel(const Options& o, QWidget* parent);
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

  // Fills the list again (the search's text changed).
  virtual void _afficher() = 0;
  virtual QWidget* _carte(const Row& ligne, int rang) = 0;
  // Before the cards of `_filtrees` [debut, fin) are made: a list that holds only what its search
  // needs reads the rest of those rows here. False makes none.
  virtual bool _preparerCartes(int debut, int fin) {
    Q_UNUSED(debut);
    Q_UNUSED(fin);
    return true;
  }
  // The first cards of `lignes`, the next ones as the list nears its end; the empty text when none.
  void _montrerCartes(Rows lignes);

  // A guest's card, named `nom`: the icon `icone` makes on it, then the guest and the room in bold at
  // the top of `textes`, which the screen goes on filling; `ligne` takes what stands at the right.
  struct CarteClient {
    QFrame* carte;
    QHBoxLayout* ligne;
    QVBoxLayout* textes;
  };
  static CarteClient _carteClient(const Row& r, const QString& nom, int margeDroite,
                                  const std::function<QWidget*(QWidget*)>& icone);

  // The booking steps both sheets go through. Without rooms there is nothing to book (said so).
  bool _sansChambre() const;
  // The guests already known, for the sheet's suggestions; without them (logged) it works all the same.
  QCoro::Task<Rows> _clientsConnus();
  // Whether `chambre` is still one of the branch's rooms loaded.
  bool _chambreConnue(const Row& chambre) const;
  // The server's word on the room over the period (`iuReservation` aside): true when it is free and the
  // screen still there. A taken room is said as `avant` + the conflict + `apres`; a failure shows.
  QCoro::Task<bool> _chambreLibre(QString numero, QDateTime debut, QDateTime fin, QString iuReservation,
                                  QString avant, QString apres);
  // The room's local id as the stay or reservation keeps it (0 without one).
  static QVariant _idChambre(const Row& chambre);

  HotelService _service;
  Rows _chambres;
  elementsHotel::PileChargement* _pile;
  QToolButton* _outil = nullptr;
  QLineEdit* _recherche;
  QList<QPushButton*> _onglets;
  QLabel* _vide;
  QPushButton* _bouton;
  Rows _filtrees;

 private:
  void _ajouterCartes();

  QStringList _champsRecherche;
  QScrollArea* _defile;
  QWidget* _cartes;
  QVBoxLayout* _listeCartes;
  int _affichees = 0;
};
