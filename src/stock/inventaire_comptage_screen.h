#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QMap>

#include "core/types.h"
#include "stock/inventaire_service.h"
#include "ui/attente_page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class TexteColore;

// Counting the products of one branch for one inventory session, and its validation. Answers true
// once the session is validated.
class InventaireComptageScreen : public PageReponse {
  Q_OBJECT
 public:
  InventaireComptageScreen(const QString& code, const QString& idSuc, QWidget* parent = nullptr);
  ~InventaireComptageScreen() override;

  static constexpr int kDelaiSaisieMs = 700;
  static constexpr int kDelaiRechercheMs = 450;

  const Rows& produits() const { return _produits; }
  const QMap<QString, Row>& lignes() const { return _lignes; }
  bool chargement() const { return _chargement; }
  bool finAtteinte() const { return _fin; }
  bool validation() const { return _validation; }
  int nbEcarts() const;
  QLineEdit* champ(const QString& barcode) const { return _champs.value(barcode); }

  QCoro::Task<> _chargerPage(bool reset);
  QCoro::Task<> _valider();
  // Saves at once what is still waiting for its 700 ms.
  QCoro::Task<> _viderSaisies();

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  QCoro::Task<> _init();
  void _onSaisie(const QString& barcode);
  QCoro::Task<> sauver(QString barcode, QString texte);
  void afficherListe();
  QWidget* carte(const Row& produit);
  void majCarte(const QString& barcode);
  void majCompteurs();
  void majBouton();

  QString _code;
  QString _idSuc;
  InventaireService _service;
  Rows _produits;
  QMap<QString, Row> _lignes;
  QHash<QString, QLineEdit*> _champs;
  QHash<QString, Row> _fiches;  // the product each field was made for
  QHash<QString, QTimer*> _minuteurs;
  QHash<QString, TexteColore*> _theoriques;
  int _page = 0;
  bool _chargement = false;
  bool _fin = false;
  bool _validation = false;
  int _sauvegardes = 0;  // saves under way

  QLineEdit* _recherche = nullptr;
  QTimer* _minuteurRecherche = nullptr;
  QScrollArea* _defilement = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _listeLayout = nullptr;
  QWidget* _gardeChamps = nullptr;  // keeps the fields of cards not shown
  QLabel* _compteurs = nullptr;
  QPushButton* _boutonValider = nullptr;
};
