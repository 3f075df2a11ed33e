"""Texts of a generated table kept in one constant char array of zero-ended
texts, each addressed by its offset. A row that holds offsets instead of
pointers needs no relocation when the program is loaded, so its table stays
in read-only pages shared with the file instead of being copied at every
start."""


class TextBlob:
    def __init__(self, quote):
        # quote(text) -> the text as a C string literal
        self.quote = quote
        self.offsets = {}
        self.texts = []
        self.size = 0

    def add(self, text):
        """The offset of text in the blob, the same for a text added again."""
        if text not in self.offsets:
            self.offsets[text] = self.size
            self.texts.append(text)
            self.size += len(text.encode("ascii")) + 1
        return self.offsets[text]

    def define(self, name):
        """The C definition of the blob under name."""
        lines = ["char const %s[] =\n" % name]
        lines.extend('    %s "\\0"\n' % self.quote(t) for t in self.texts)
        lines.append('    "";\n\n')
        return "".join(lines)

