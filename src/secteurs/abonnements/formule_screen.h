#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/lecteur_nombre.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"

// The branch's client formulas (description, price, period, currency). They reach the server only
// through this screen's own sending, never through the synchronisation engine.
class FormuleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FormuleScreen(QWidget* parent = nullptr);

  static QStringList frequences();
  static QStringList devises();
  // The typed price: spaces dropped, decimal comma read; text that is no number is refused.
  static lecteurNombre::MontantSaisi lirePrix(const QString& texte);

  const Rows& formules() const { return _formules; }
  int nombre() const { return _nombre; }
  bool occupe() const { return _occupe; }
  QString erreurChargement() const { return _erreur; }

  void _loadUserData();
  QCoro::Task<> _getProductCount();
  QCoro::Task<> _refreshFormules();
  void _clearForm();
  void _showAddFormuleBottomSheet();
  void _showEditFormuleDialog(const Row& formule);
  // The form's values; true when the row was written.
  QCoro::Task<bool> _addFormule(QString description, QString prix, QString frequence, QString devise);
  QCoro::Task<bool> _updateFormule(QString description, QString prix, QString frequence, QString devise);
  // Both: the fields checked, the row written (`edition`: the one being edited), the list read again.
  QCoro::Task<bool> _ecrireFormule(QString description, QString prix, QString frequence, QString devise,
                                   bool edition);
  QCoro::Task<> _confirmDeleteFormule(qint64 id);
  QCoro::Task<> _softDeleteFormule(qint64 id);
  QCoro::Task<> envoiFormules();
  QCoro::Task<> synchroniserFormules();

  // The formula being edited (its local id), none when the form is cleared.
  std::optional<qint64> enEdition() const { return _edition; }
  QString frequenceChoisie() const { return _frequence; }
  QString deviseChoisie() const { return _devise; }
  QString idm() const { return _idm; }
  QString idSuc() const { return _idSuc; }

 Q_SIGNALS:
  void charge();
  void envoiTermine();
  void synchronisationTerminee();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ouvrir();
  void dessiner();
  void setOccupe(bool oui);
  QWidget* formulaire(QWidget* parent, bool edition, const std::function<void()>& valider,
                      const std::function<void()>& annuler);
  void envoyerSansAttendre();

  Rows _formules;
  int _nombre = 0;
  bool _chargement = true;
  bool _occupe = false;
  int _envoisEnCours = 0;
  QString _erreur;
  quint64 _demande = 0;
  QString _idm = QStringLiteral("0");
  QString _idSuc = QStringLiteral("0");
  QString _description;
  QString _prix;
  QString _frequence = QStringLiteral("Mois");
  QString _devise = QStringLiteral("USD");
  std::optional<qint64> _edition;
  QLabel* _compte = nullptr;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QLabel* _messageListe = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
};
