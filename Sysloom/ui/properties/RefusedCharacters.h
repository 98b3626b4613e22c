#pragma once

// Why an edit of a text of an item type refused what was typed: the message
// names the characters the type does not take and the ones it does.

class CItemType;
class QString;
class QWidget;

// Shows the message and answers true when the type takes only some
// characters and the refused text holds others; otherwise shows nothing and
// answers false, leaving the answer to the edit.
bool ExplainRefusedCharacters(const CItemType* type, const QString& refused, QWidget* owner);
