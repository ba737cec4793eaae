/*
 * Declares a screen for the printers of a computer and two dialogs that each return one choice.
 * Both dialogs have the same shape: the constructor takes the starting values, private members
 * hold the current choice, getters read it, and a static `demander` returns the result as an
 * optional through a coroutine. The screen keeps one optional printer state, a search flag and a
 * marker string, exposed by read-only getters, while its longer operations are private coroutines.
 */
#pragma once
#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QWidget>
#include <optional>
#include <utility>

#include "impression/modeles_brivex.h"
#include "ui/declarations_widgets.h"

// Used below only as pointers, so these declarations are enough here; code that calls their
// members needs the full types.
class BandeauImprimantes;
class BlocBureauWindows;

// What a printer model serves.
enum class UsageModele { recus, etiquettes, documents };
UsageModele usageDe(const ModeleBrivex& m);

// Installing one of the maker's printers: usage, model, port.
class DialogueInstallation : public QDialog {
  Q_OBJECT
 public:
  DialogueInstallation(EtatImprimantes etat, QString portPropose, QWidget* parent = nullptr);
  // The model and port chosen, or nothing when cancelled.
  static QCoro::Task<std::optional<std::pair<ModeleBrivex, QString>>> demander(QWidget* parent,
                                                                               EtatImprimantes etat,
                                                                               QString portPropose);
  ModeleBrivex modele() const { return _modele; }
  QString port() const { return _port; }
  std::vector<PortUsb> portsListes() const;
  // How a port reads in the list.
  static QString libellePort(const PortUsb& p);

 private:
  void redessiner();

  EtatImprimantes _etat;
  UsageModele _usage = UsageModele::recus;
  ModeleBrivex _modele;
  bool _tousLesPorts = false;
  QString _port;
  QWidget* _contenu;
  QVBoxLayout* _colonne;
  QPushButton* _installer;
};

// Chooses the gap between two labels, in whole millimetres.
class FeuilleAvance : public QDialog {
  Q_OBJECT
 public:
  FeuilleAvance(QString nom, double hauteurMm, int ecartMm, QWidget* parent = nullptr);
  // The optional keeps "no answer" apart from a chosen gap of 0, so test it with `has_value()`
  // rather than by its number.
  static QCoro::Task<std::optional<int>> demander(QWidget* parent, QString nom, double hauteurMm,
                                                  int ecartMm);
  int ecart() const { return _ecart; }

 private:
  void redessiner();
  double _hauteur;
  int _ecart;
  QButtonGroup* _puces;
  QLabel* _pas;
  QLabel* _detail;
};

// The printers of this computer: the maker's thermal printers, the printer of each usage, the
// receipt roll width, and the office printers.
class PrinterServicesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PrinterServicesScreen(QWidget* parent = nullptr);
  QString occupe() const { return _occupe; }
  bool recherche() const { return _recherche; }
  // A reference into the screen: it must not be kept beyond the screen's life, and what it shows
  // changes whenever `_etat` is assigned.
  const std::optional<EtatImprimantes>& etat() const { return _etat; }

 private:
  void redessiner();
  void redessinerChoisies();
  void redessinerLargeur();
  void setOccupe(const QString& marque);
  QWidget* carteImprimante(const ImprimanteBrivex& i);
  QWidget* cartePort(const PortUsb& p);
  void dire(const QString& texte, bool erreur = false);

  QCoro::Task<> _demarrer();
  QCoro::Task<> _rechercher();
  // The coroutines take their arguments by value because the frame then owns them across each
  // suspension; a reference could dangle once the caller has gone on. The plain functions below
  // can take references.
  QCoro::Task<> _ajouter(QString portPropose);
  QCoro::Task<> _installer(ModeleBrivex modele, QString port);
  void _utiliser(const ModeleBrivex& modele, QString nom = {});
  void _nePlusUtiliser(const ModeleBrivex& modele);
  QCoro::Task<> _tester(ModeleBrivex modele);
  QCoro::Task<> _conclureTest(QString erreur, ModeleBrivex modele, QString nom);
  QCoro::Task<> _reglerAvanceWin(ModeleBrivex modele, QString nom);
  QCoro::Task<> _avancerWin(ModeleBrivex modele);
  QCoro::Task<> _supprimerWin(QString nom);

  std::optional<EtatImprimantes> _etat;
  bool _recherche = false;
  QString _occupe;

  QWidget* _choisies;
  QVBoxLayout* _colonneChoisies;
  QPushButton* _boutonRechercher;
  QWidget* _section;
  QVBoxLayout* _colonneSection;
  BlocBureauWindows* _bloc;
  QButtonGroup* _largeurs;
  QLabel* _libelleLargeur;
  BandeauImprimantes* _bandeau;
};
