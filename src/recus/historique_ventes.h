/*
 * Declares the sales history screen: a widget that keeps the loaded sale lines apart from the
 * displayed ones and exposes its state through read-only accessors. Work that may wait is declared
 * as QCoro coroutines, while filtering, list building and header updates are plain synchronous
 * calls. The period, branch, currency and quick-range key live in members, so successive loads and
 * filters share them. Deletion has separate local and online paths behind one entry point.
 */
#pragma once

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class Minuterie;
class Anneau;

// The paid sale lines of a period, one card per line, with their details, reprint and deletion.
class HistoriqueVentes : public QWidget {
  Q_OBJECT
 public:
  explicit HistoriqueVentes(QWidget* parent = nullptr);
  ~HistoriqueVentes() override;

  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe > 0; }
  // Both row accessors hand out references to members, so a caller that holds one across a reload
  // sees the content change; copy the rows to keep them.
  const Rows& lignes() const { return _lignes; }
  const Rows& lignesAffichees() const { return _affichees; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QString rapide() const { return _rapide; }
  QString devise() const { return _devise; }
  QString succursale() const { return _idSucChoisie; }

  QCoro::Task<> initialiserDonnees();
  QCoro::Task<> chercherVentes(std::optional<QDate> debut = {}, std::optional<QDate> fin = {});
  QCoro::Task<> chargerVentesAvecAttente(QDate debut, QDate fin);
  void appliquerFiltres();
  QCoro::Task<> appliquerRapide(QString cle);
  QCoro::Task<> revenirAuMoisCourant();
  QCoro::Task<> montrerRecherche();
  QCoro::Task<> _chooseSuccursale();
  void montrerDetailsVente(const Row& ligne);
  // The coroutines take their Row by value because the coroutine frame then owns a copy; a
  // reference into _lignes could dangle if the list changed during a suspension.
  QCoro::Task<> demanderConfirmationSuppression(Row ligne);
  // The swipe: the right test and its own confirmation; true when the card may go.
  QCoro::Task<bool> confirmerGlissement(Row ligne);
  QCoro::Task<> supprimerVenteChoisie(Row ligne);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void lireRole();
  QCoro::Task<> detailsEnLigne(Row ligne);
  void ouvrirDetails(const Row& l);
  QCoro::Task<> supprimerVenteHorsLigne(Row ligne);
  QCoro::Task<> supprimerVenteEnLigne(Row ligne);
  QCoro::Task<> envois(QString barcode);
  bool autoriseASupprimer();
  void naviguerVers(const QString& ecran);
  void retourArriere();
  void glisser(QWidget* carte);
  QWidget* construireElementVente(const Row& ligne);
  void majListe();
  void ajouterCartes();
  void majEntete();
  void majOccupe();
  void message(const QString& texte, bool erreur);
  void retirerLigne(const QVariant& id);

  QString _role, _idsuc, _idm, _nom, _supprimerVente, _internetOnly = QStringLiteral("non");
  QString _idSucChoisie, _nomSucChoisie;
  QDate _debut, _fin;
  QString _rapide = QStringLiteral("month");
  QString _devise;
  QStringList _devises;
  Rows _lignes, _affichees;
  // Starts true, so chargement() reports loading from construction on.
  bool _chargement = true;
  // A count rather than a flag: with two operations running, the end of one leaves it at 1 and
  // occupe() stays true.
  int _occupe = 0;
  int _generation = 0;
  int _cartesMontrees = 0;

  QLabel* _sousTitre;
  QToolButton* _boutonSuccursale;
  QLineEdit* _recherche;
  Minuterie* _minuterie;
  QList<QPushButton*> _puces;
  QComboBox* _choixDevise;
  QStackedWidget* _pile;
  QLabel* _vide;
  QVBoxLayout* _cartes;
  QPushButton* _plus;
  QWidget* _voileOccupe;
};
