#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "secteurs/taxes/taxes_donnees.h"
#include "ui/declarations_widgets.h"

class BoutonOccupe;

// The firm's tax labels as cards: every user searches them and takes a payment from a card; the
// administrator adds, edits, deletes and exchanges them with the server.
class LibellesTaxesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LibellesTaxesScreen(QWidget* parent = nullptr);

  const Rows& affichees() const { return _affichees; }
  const Rows& services() const { return _services; }
  const QStringList& modes() const { return _modes; }
  const QStringList& devises() const { return _devises; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }
  int colonnes() const { return _colonnes; }
  // Three cards a row above 600 points of width, else two.
  static int colonnesPour(int largeur) { return largeur > 600 ? 3 : 2; }

  QCoro::Task<> _loadAll();
  void _filter(const QString& texte);
  void _showLibelleModal(const std::optional<Row>& libelle = std::nullopt);
  QCoro::Task<> _save();
  QCoro::Task<> _delete(QString iu);
  QCoro::Task<> _exportToServer();
  QCoro::Task<> _importFromServer();
  void _showPaymentSheet(const Row& libelle);
  QCoro::Task<Rows> _searchContribuable(QString texte);
  // Records one payment of the label; the sheet closes once it is recorded (or handed to the
  // mobile-money screen).
  QCoro::Task<> _processPayment(QPointer<QDialog> feuille, Row libelle, QString mode,
                                ContribuableChoisi contribuable);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _loadLibelles();
  QCoro::Task<> _loadServices();
  QCoro::Task<> _loadDevises();
  QCoro::Task<> _loadModes();
  void dessiner();
  void disposer();
  void setOccupe(bool oui);
  QCoro::Task<> payerDirect(QPointer<QDialog> feuille, Row libelle, QString mode, ContribuableChoisi c,
                            QString iu);
  void payerMobile(QPointer<QDialog> feuille, const Row& libelle, const QString& mode,
                   const ContribuableChoisi& c, const QString& iu);
  void ouvrirRecu(const Row& ligne);

  ContexteTaxes _ctx;
  Collecteur _collecteur;
  bool _chargement = true;
  bool _occupe = false;
  int _generation = 0;
  Rows _toutes, _affichees, _services;
  QStringList _modes{QStringLiteral("Cash")};
  QStringList _devises;
  int _colonnes = 2;

  // The label form's choices.
  std::optional<QString> _formIu;
  QString _formService;
  QString _formDevise = QStringLiteral("FC");
  QPointer<QDialog> _formulaire;
  QPointer<QLineEdit> _formLibelle, _formMontant;
  QPointer<BoutonOccupe> _formBouton;
  QPointer<BoutonOccupe> _boutonPaiement;

  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QScrollArea* _defile = nullptr;
  QGridLayout* _grille = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
};
