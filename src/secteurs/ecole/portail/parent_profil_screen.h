#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class BoutonOccupe;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QPushButton;

// The parent's own name and e-mail on the server; the telephone is the identity and stays fixed.
// Saving waits for a load that succeeded, so that a failed load never sends blank values over the
// server's.
class ParentProfilScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ParentProfilScreen(const QString& telephone, QWidget* parent = nullptr);

  bool chargement() const { return _loading; }
  bool charge() const { return _charge; }
  QString message() const { return _message; }

  QCoro::Task<> _load();
  QCoro::Task<> _save();

 private:
  void redessiner();

  QString _telephone;
  bool _loading = true;
  bool _charge = false;
  bool _saving = false;
  QString _message;
  QColor _couleurMessage;
  QStackedLayout* _pile;
  QWidget* _attente;
  QWidget* _echec;
  QWidget* _formulaire;
  QLineEdit* _nom;
  QLineEdit* _email;
  QLabel* _texteMessage;
  BoutonOccupe* _enregistrer;
};
