#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/types.h"

class QLineEdit;
class QPushButton;

// The local-network register's pupil form, the same on both posts: 22 single-line fields, the
// choice lists read from the post's own database, and Enregistrer handing the pupil to the
// register's save. A client post's form closes at once; the serving post's stays open with its values.
class DialogueApprenantReseau : public QDialog {
  Q_OBJECT
 public:
  // The register's save of a pupil (true when it updates one); `client`: the register is a client post.
  using Enregistrer = std::function<QCoro::Task<>(Row apprenant, bool edition)>;
  DialogueApprenantReseau(QWidget* registre, bool client, Enregistrer enregistrer,
                          const std::optional<Row>& apprenant);

  bool edition() const { return _edition; }
  QLineEdit* champ(const QString& colonne) const { return _champs.value(colonne); }
  QPushButton* boutonEnregistrer() const { return _enregistrer; }
  // The pupil map as Enregistrer builds it; none, with the message shown, while it cannot be saved.
  std::optional<Row> valeurs();

  // The sheets and pickers the fields open.
  QDialog* choisirGenre();
  // One of "annee_entree", "section", "optiona", "classe"; null when the table has no live row.
  QDialog* choisirReference(const QString& colonne);
  QCoro::Task<> choisirDate(QString colonne);
  void enregistrer();

  // The rows a choice sheet lists (firm and branch as the preferences give them, "no" when absent).
  static Rows lignesReference(const QString& colonne, const QString& section);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void message(const QString& texte);

  QPointer<QWidget> _registre;
  bool _client;
  Enregistrer _enregistrerRegistre;
  Row _ligne;
  bool _edition;
  QHash<QString, QLineEdit*> _champs;
  QPushButton* _enregistrer = nullptr;
};
