#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class QLabel;
class QPushButton;

// The home of the card-attendance role in a school: the pupil cards, the attendance of the day and
// the sign-out, nothing else.
class PresenceCartesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PresenceCartesScreen(QWidget* parent = nullptr);

  QString entreprise() const { return _entreprise; }
  QString nom() const { return _nom; }
  void _prepare();
  QCoro::Task<> _confirmLogout();

 protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void styliserDeconnexion();
  QWidget* _tile(const QColor& couleur, const QString& icone, const char* nom, const QString& sousTitre,
                 const QString& titre);
  void afficher();

  QString _entreprise, _nom;
  QLabel* _titreEntreprise;
  QLabel* _nomUtilisateur;
  QLabel* _titreCartes;
  QLabel* _sousTitrePresence;
  QPushButton* _deconnexion = nullptr;
};
