#pragma once

#include <QWidget>

#include "core/types.h"

class QLineEdit;
class QListWidget;

// The client name field of the hotel's booking forms: while something is typed it offers the known
// clients whose name or telephone holds it; a choice fills the field and tells the form, which
// decides what else it fills. Every change of the text is told to the form as well.
class HotelClientAutocomplete : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurMax = 420;
  static constexpr int kHauteurMax = 240;

  explicit HotelClientAutocomplete(Rows clients, const QString& libelle = QStringLiteral("Nom du client *"),
                                   QWidget* parent = nullptr);

  QLineEdit* champ() const { return _champ; }
  QString texte() const;
  // The form's own text; the suggestions follow it.
  void setTexte(const QString& texte);
  const Rows& suggestions() const { return _suggestions; }
  void choisir(int rang);

  // The clients whose lower-cased name or telephone holds the trimmed, lower-cased text, in list order.
  static Rows filtrer(const Rows& clients, const QString& texte);
  // "nom — tel", the name alone without a telephone.
  static QString affichage(const Row& client);

 Q_SIGNALS:
  void texteModifie(const QString& texte);
  void clientChoisi(const QVariantMap& client);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  void _proposer();

  Rows _clients;
  Rows _suggestions;
  QLineEdit* _champ;
  QListWidget* _liste;
  bool _choixEnCours = false;
};
