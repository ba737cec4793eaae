#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"

class ModeleLignes;
class QDialog;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;

// The extra services billed on top of a seat (baggage, parcel, cabin seat): cards on a narrow
// body, a table from 820 wide; on the device or on the server when it works online only.
class ServicesTransportScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTableau = 820;

  explicit ServicesTransportScreen(QWidget* parent = nullptr);
  ~ServicesTransportScreen() override;

  const Rows& lignes() const { return _lignes; }
  bool chargement() const { return _chargement; }
  bool enTableau() const;
  // Price as the register shows it: "1 500", "12,5".
  static QString montantAffiche(const QVariant& montant);

  QCoro::Task<> _charger();
  // The add (none) or change dialog, open.
  QDialog* _formulaire(const std::optional<Row>& ligne = std::nullopt);
  QCoro::Task<bool> _enregistrer(QString libelle, double montant, QString devise, QString description,
                                 std::optional<Row> ligne);
  QCoro::Task<> _supprimer(Row ligne);
  void _dire(const QString& texte, bool erreur = false);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void afficher();
  QCoro::Task<> sauverDialogue(QPointer<QDialog> d, std::optional<Row> ligne);

  Rows _lignes;
  bool _chargement = true;
  int _generation = 0;
  ModeleLignes* _modele = nullptr;
  QStackedWidget* _pile = nullptr;
  QListView* _cartes = nullptr;
  QTableView* _tableau = nullptr;
  QPushButton* _ajouter = nullptr;
};
