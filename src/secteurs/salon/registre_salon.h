#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "ui/cadre_registre.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace echangeSalon {
struct Issue;
}

// A salon register: the title bar with the branch, a search, the cards with their delete button, the
// add button, and the menu's import and export with the server.
class RegistreSalon : public QWidget {
 public:
  bool occupe() const { return _occupe; }

 protected:
  using Echange = std::function<QCoro::Task<echangeSalon::Issue>()>;
  struct Forme {
    QString titre;
    QString indication;  // of the search
    QString vide;        // the notice when no card shows, and its object name
    QString nomVide;
    QString ajout;    // the add button's and the add dialog's title
    QString pluriel;  // in the menu's "Importer les …"
    QString erreur;   // the log line's head of a database failure
    QString tache;
    QString questionSuppression;
    Echange importer;
    Echange exporter;
  };
  RegistreSalon(Forme forme, QWidget* parent);

  void resizeEvent(QResizeEvent* e) override;
  virtual void recharger() = 0;
  virtual void filtrer() = 0;
  virtual void ajouter() = 0;
  virtual void dessiner() = 0;

  // A database failure of an add, edit or delete shows nothing; the list keeps what it showed.
  bool essayer(const std::function<void()>& f) const;
  void dessinerCartes(const Rows& lignes, const std::function<QWidget*(const Row&)>& carte);
  static QLabel* nomCarte(const QString& nom, QWidget* carte);
  // The card's delete button: `demande` asks, through confirmerSuppression.
  QPushButton* boutonSupprimer(QWidget* carte, std::function<QCoro::Task<>()> demande);
  QCoro::Task<> confirmerSuppression(std::function<void()> supprimer);
  // Busy while the exchange runs; the rows merged before an import's failure show either way.
  QCoro::Task<> exporter();
  QCoro::Task<> importer();

  QLineEdit* _recherche = nullptr;
  QLabel* _succursale = nullptr;

 private:
  void setOccupe(bool oui);
  QCoro::Task<> echanger(Echange echange, bool recharge);

  Forme _forme;
  cadreRegistre::Liste _liste{};
  QPushButton* _ajouter = nullptr;
  bool _occupe = false;
};
