#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/personnel/personnel_service.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;

// The staff register: the firm's workers of the branch shown, their form, cards, exchange and pay
// documents.
class GestionPersonnel : public QWidget {
  Q_OBJECT
 public:
  explicit GestionPersonnel(QWidget* parent = nullptr);

  const Rows& affiches() const { return _affiches; }
  const ContextePersonnel& contexte() const { return _ctx; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }

  QCoro::Task<> charger();
  // The add form (no row) or the edit form of a row.
  void ouvrirFormulaire(const std::optional<Row>& ligne = std::nullopt);
  QCoro::Task<> desactiver(qint64 id);
  QCoro::Task<> choisirSuccursale();
  QCoro::Task<> envoyer();
  QCoro::Task<> recevoir();
  QCoro::Task<> exporterPhotos();
  QCoro::Task<> importerPhotos();
  void ouvrirCarte(const Row& travailleur);
  void choisirPourCarte();
  void imprimerCartesMasse();
  // The range dialog then the document; `historique` picks the pay history.
  QCoro::Task<> documentPaie(bool historique);
  QCoro::Task<> etatPaie(QDate debut, QDate fin);
  QCoro::Task<> historiquePaie(QDate debut, QDate fin);
  // The picked file of the open form (the picker is a file dialog; tests set it here).
  void setPhotoChoisie(const QString& fichier);
  QString dernierPdf() const { return _dernierPdf; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Formulaire;
  QCoro::Task<> sauver(QPointer<QDialog> feuille);
  QCoro::Task<> proposerPdf(QByteArray pdf, QString nom);
  // A pay document: the rows `lire` gives, the PDF `pdf` makes of them offered as `nom`; a failure is
  // said after `echec`.
  QCoro::Task<> offrirDocumentPaie(std::function<QCoro::Task<Rows>()> lire,
                                   std::function<QByteArray(const Rows&)> pdf, QString nom, QString echec);
  QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPeriode();
  void dessiner();
  void setChargement(bool oui);
  void majTitre();

  ContextePersonnel _ctx;
  Rows _tous, _affiches;
  bool _chargement = true;
  bool _occupe = false;
  int _generation = 0;
  bool _large = false;
  QString _dernierPdf;
  Formulaire* _form = nullptr;
  QLabel* _succursale = nullptr;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  ModeleLignes* _modele = nullptr;
  QTableView* _table = nullptr;
  QListView* _cartes = nullptr;
  QLabel* _vide = nullptr;
  QPushButton* _ajouter = nullptr;
};
