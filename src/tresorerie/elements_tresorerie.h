#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class QIcon;

// The pieces the treasury screens share.
namespace elementsTreso {

QFrame* barre(QWidget* ecran, const QString& titre);
// The cash reports' bar: back arrow named `nomRetour` running `retour`, "Rapport de Trésorerie", logo.
QFrame* barreRapportCaisse(QWidget* ecran, const QString& nomRetour, std::function<void()> retour);
// A read-only field under its label that runs `action` on a click, Space or F4 (the report filters).
QLineEdit* champCliquable(QVBoxLayout* col, QWidget* parent, const QString& libelle, const QString& nom,
                          const QIcon& icone, std::function<void()> action);
QToolButton* boutonIcone(const QString& texte, const QString& bulle, const QString& nom, QWidget* parent);
QFrame* carte(QWidget* parent, const QString& nom);
// An error as the exchange and the history show it: a refusal reads "Exception: " and its message.
QString avecException(const std::exception& e);
// The message of an error without its leading "Exception: ".
QString sansException(const QString& texte);

// A bottom sheet with a drag handle and a title; its fields go into the layout "champsFeuille".
QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, int pourcentHauteur = 85);
QLineEdit* champ(QVBoxLayout* z, QWidget* parent, const QString& label, const QString& icone,
                 const QString& valeur, const QString& aide = {});
QComboBox* liste(QVBoxLayout* z, QWidget* parent, const QString& label, const QString& icone,
                 const QStringList& elements);
// Every account by its name, on `choisi` when it is listed, else the first.
QComboBox* selecteurCompte(QVBoxLayout* z, QWidget* parent, const QString& label, const Rows& comptes,
                           const Row& choisi);
// "Montant" with the currency after it and the balance hint under it.
QLineEdit* champMontant(QVBoxLayout* z, QWidget* parent, QLabel** aide);

// A question with two answers; true for the second (shown in red).
QCoro::Task<bool> confirmer(QWidget* ecran, QString nom, QString titre, QString texte, QString non,
                            QString oui);

// A round badge with the icon and the colour of an account's kind.
class PastilleGenre : public QWidget {
 public:
  PastilleGenre(const QString& genre, QWidget* parent);
  QSize sizeHint() const override { return {44, 44}; }
  QString icone() const { return _icone; }
  QColor couleur() const { return _couleur; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _icone;
  QColor _couleur;
};

// An amount in a pill: dark red on light red below zero, dark green on light green otherwise, or the
// brand colours for a total.
class BadgeMontant : public QLabel {
 public:
  BadgeMontant(const QString& texte, bool negatif, bool total, QWidget* parent);
  bool negatif() const { return _negatif; }

 protected:
  void paintEvent(QPaintEvent*) override;
  QSize sizeHint() const override;

 private:
  bool _negatif;
  bool _total;
};

// A filled button in the colour of what it does.
class BoutonAction : public QPushButton {
 public:
  BoutonAction(const QString& texte, const QColor& couleur, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor _couleur;
};

// Keeps Escape from closing a wait dialog.
class FiltreSansEchap : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace elementsTreso
