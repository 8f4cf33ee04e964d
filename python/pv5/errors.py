"""The package's own exception: a command the server or the client library
refused.  Mistakes found before anything is sent are the ordinary
ValueError (a bad value) and TypeError (not numbers at all)."""


class Pv5Error(Exception):
    """A command that failed: its name, the reason, and either the server's
    reply word (reply) or the client library's negative status (status)."""

    def __init__(self, command, reason, reply=None, status=None):
        super().__init__('"%s": %s' % (command, reason))
        self.command = command
        self.reason = reason
        self.reply = reply
        self.status = status
