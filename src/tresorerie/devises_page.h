#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QWidget>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"

// The firm's list of currency codes: search, add, rename, remove, details, and, on a device that keeps
// its data, the export of the list to the server and its import back. Online-only devices work on the
// server's list.
class DevisesPage : public QWidget {
  Q_OBJECT
 public:
  explicit DevisesPage(QWidget* parent = nullptr);

  QCoro::Task<> _loadDevises();
  void _filterDevises();
  void _showForm(std::optional<Row> devise = std::nullopt);
  void _hideForm();
  QCoro::Task<> _saveDevise();
  QCoro::Task<> _deleteDevise(Row devise);
  QCoro::Task<> _exporterDevises();
  QCoro::Task<> _importerDevises();
  void _ouvrirDetails(const Row& devise);

  // Letters and digits only, upper case, at most 5.
  static QString _sanitizeDevise(const QString& texte);
  // One request to the currencies endpoint: the success object, or an error carrying the server's
  // message, "Erreur serveur" or "HTTP " and the status.
  static QCoro::Task<QJsonObject> _post(ChampsFormulaire champs, int timeoutS = 15);

  bool chargement() const { return _loading; }
  const Rows& affichees() const { return _shown; }
  bool formulaireVisible() const { return _formVisible; }

 private:
  QCoro::Task<bool> _deviseExists(QString code, std::optional<qint64> idEdite);
  void afficher();
  QWidget* carte(const Row& devise);
  void message(const QString& texte, const QColor& fond);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool _online = false;
  Rows _all;
  Rows _shown;
  QString _search;
  bool _loading = true;
  std::optional<qint64> _editId;
  bool _formVisible = false;
  int _chargements = 0;

  QLineEdit* _recherche = nullptr;
  QFrame* _form = nullptr;
  QLabel* _titreForm = nullptr;
  QLineEdit* _code = nullptr;
  QPushButton* _enregistrer = nullptr;
  QStackedWidget* _zone = nullptr;
  QLabel* _vide = nullptr;
  QVBoxLayout* _liste = nullptr;
  QPushButton* _ajouter = nullptr;
  QToolButton* _menu = nullptr;
};
