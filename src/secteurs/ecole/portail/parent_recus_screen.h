#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "secteurs/ecole/portail/recu_parent_pdf.h"

class QDialog;

// Every receipt the school holds for one child, grouped by number; each one printed again as an
// A4 PDF with the fee situation of its school year, then shared, shown or saved.
class ParentRecusScreen : public QWidget {
  Q_OBJECT
 public:
  ParentRecusScreen(const QString& telephone, const QString& idm, const QJsonObject& enfant,
                    QWidget* parent = nullptr);

  QCoro::Task<> _load();
  QCoro::Task<> _reimprimer(RecuParent recu);
  // Builds and writes the PDF, then offers it; gives the working copy's path.
  QCoro::Task<QString> _genererEtProposer(RecuParent recu);

  bool chargement() const { return _loading; }
  QString message() const { return _message; }
  const QList<RecuParent>& recus() const { return _recus; }
  QString _nom() const;
  QString _classe() const;

 private:
  void redessiner();
  QWidget* _recuCard(const RecuParent& r);
  QCoro::Task<> _showFileOptions(QString fichier, QString nom);

  QString _telephone, _idm;
  QJsonObject _enfant;
  bool _loading = true;
  QString _message;
  QList<RecuParent> _recus;
  QJsonObject _ecole, _apprenant;
  QString _tuteur;
  QList<QJsonObject> _situation;
  quint64 _demande = 0;
  QWidget* _corps;
  QPointer<QWidget> _vue;
  QPointer<QDialog> _attente;
};
